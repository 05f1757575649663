if(TARGET lumo_game_core)
  lumo_fuzz_target(level_file LIBS lumo_game_core)
endif()
