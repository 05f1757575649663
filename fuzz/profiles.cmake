if(TARGET lumo_game_core)
  lumo_fuzz_target(profiles LIBS lumo_game_core)
endif()
