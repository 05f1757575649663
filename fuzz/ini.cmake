if(TARGET lumo_game_core)
  lumo_fuzz_target(ini LIBS lumo_game_core)
endif()
