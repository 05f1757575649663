if(TARGET lumo_resources)
  lumo_fuzz_target(manifest LIBS lumo_app)
endif()
