if(TARGET lumo_app)
  lumo_fuzz_target(demo LIBS lumo_app)
endif()
