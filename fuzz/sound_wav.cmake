if(TARGET lumo_audio)
  lumo_fuzz_target(sound_wav LIBS lumo_audio)
endif()
