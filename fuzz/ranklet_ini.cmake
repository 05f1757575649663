if(TARGET ranklet_core)
  lumo_fuzz_target(ranklet_ini LIBS ranklet_core)
endif()
