if(TARGET lumo_resources)
  lumo_fuzz_target(image_gif LIBS lumo_resources)
endif()
