if(TARGET lumo_game_effects)
  lumo_fuzz_target(effect_file LIBS lumo_game_effects)
endif()
