if(TARGET lumo_game_core)
  lumo_fuzz_target(image_bank LIBS lumo_game_core)
endif()
