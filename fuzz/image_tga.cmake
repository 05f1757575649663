if(TARGET lumo_resources)
  lumo_fuzz_target(image_tga LIBS lumo_resources)
endif()
