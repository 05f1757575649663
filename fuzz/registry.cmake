if(TARGET lumo_platform)
  lumo_fuzz_target(registry LIBS lumo_platform)
  # The settings file's reader and writer are the platform layer's own, not its API.
  target_include_directories(fuzz_registry PRIVATE ${PROJECT_SOURCE_DIR}/platform/src)
endif()
