# Writes OUTPUT, a C++ source holding the PEM trust roots of BUNDLE as the program's built-in list. Run at
# build time by src/net/CMakeLists.txt.
file(READ ${BUNDLE} pem)
string(LENGTH "${pem}" length)
if(length EQUAL 0)
  message(FATAL_ERROR "the trust-root bundle ${BUNDLE} is empty")
endif()
string(FIND "${pem}" ")pem\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "the trust-root bundle holds the literal's delimiter")
endif()
file(WRITE ${OUTPUT} "// Made by src/net/embed_trust_roots.cmake from ${BUNDLE}.\n"
  "#include \"net/http_client.h\"\n\nnamespace velkor::net {\n\n"
  "std::string_view built_in_trust_roots() noexcept {\n  static constexpr char kRoots[] = R\"pem(${pem})pem\";\n"
  "  return {kRoots, sizeof kRoots - 1};\n}\n\n}  // namespace velkor::net\n")
