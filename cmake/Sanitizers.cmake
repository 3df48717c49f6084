# AddressSanitizer + UndefinedBehaviorSanitizer for the whole build: every
# finding aborts, so a test that trips one fails.
if(SYMDEC64_SANITIZE OR SYMDEC64_FUZZ)
  set(_symdec64_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${_symdec64_sanitizers})
  add_link_options(-fsanitize=address,undefined)
endif()
