if(TARGET lumo_fmod)
  lumo_fuzz_target(fmod_sample LIBS lumo_platform)
  add_dependencies(fuzz_fmod_sample lumo_fmod)
endif()
