if(TARGET lumo_bass)
  lumo_fuzz_target(bass_wav LIBS lumo_platform)
  add_dependencies(fuzz_bass_wav lumo_bass)
endif()
