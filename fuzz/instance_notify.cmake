if(TARGET lumo_platform)
  lumo_fuzz_target(instance_notify LIBS lumo_platform)
endif()
