if(TARGET lumo_resources AND TARGET lumo_j2k_codec)
  lumo_fuzz_target(image_j2k LIBS lumo_resources)
  add_dependencies(fuzz_image_j2k lumo_j2k_codec)
endif()
