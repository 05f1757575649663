if(TARGET lumo_graphics)
  lumo_fuzz_target(font_descriptor LIBS lumo_fonts)
endif()
