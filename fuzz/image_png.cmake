if(TARGET lumo_resources)
  lumo_fuzz_target(image_png LIBS lumo_resources)
endif()
