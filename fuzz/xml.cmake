if(TARGET lumo_resources)
  lumo_fuzz_target(xml LIBS lumo_resources)
endif()
