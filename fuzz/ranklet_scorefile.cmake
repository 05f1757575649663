if(TARGET ranklet_core)
  lumo_fuzz_target(ranklet_scorefile LIBS ranklet_core)
endif()
