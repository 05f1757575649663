if(TARGET lumo_resources)
  lumo_fuzz_target(image_jpeg LIBS lumo_resources)
endif()
