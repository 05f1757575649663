if(TARGET lumo_game_stage)
  lumo_fuzz_target(saved_game LIBS lumo_game_stage)
endif()
