if(TARGET lumo_bass)
  lumo_fuzz_target(bass_ogg LIBS lumo_platform)
  add_dependencies(fuzz_bass_ogg lumo_bass)
endif()
