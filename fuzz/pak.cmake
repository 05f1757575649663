if(TARGET lumo_resources)
  lumo_fuzz_target(pak LIBS lumo_resources)
endif()
