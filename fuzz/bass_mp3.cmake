if(TARGET lumo_bass)
  lumo_fuzz_target(bass_mp3 LIBS lumo_platform)
  add_dependencies(fuzz_bass_mp3 lumo_bass)
endif()
