if(TARGET lumo_app)
  lumo_fuzz_target(http_response LIBS lumo_app)
endif()
