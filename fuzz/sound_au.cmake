if(TARGET lumo_audio)
  lumo_fuzz_target(sound_au LIBS lumo_audio)
endif()
