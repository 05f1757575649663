if(TARGET lumo_bass)
  lumo_fuzz_target(bass_tracker LIBS lumo_platform)
  add_dependencies(fuzz_bass_tracker lumo_bass)
endif()
