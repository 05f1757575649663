if(TARGET lumo_app)
  lumo_fuzz_target(crash_map LIBS lumo_app)
endif()
