if(TARGET lumo_audio)
  lumo_fuzz_target(sound_ogg LIBS lumo_audio)
endif()
