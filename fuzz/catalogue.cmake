if(TARGET lumo_game_core)
  lumo_fuzz_target(catalogue LIBS lumo_game_core)
endif()
