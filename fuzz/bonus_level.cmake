if(TARGET lumo_game_formats)
  lumo_fuzz_target(bonus_level LIBS lumo_game_formats)
endif()
