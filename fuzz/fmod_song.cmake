if(TARGET lumo_fmod)
  lumo_fuzz_target(fmod_song LIBS lumo_platform)
  add_dependencies(fuzz_fmod_song lumo_fmod)
endif()
