# sandbox-bench: the flickr-sandbox's throughput and memory, run by scripts/bench.d/sandbox.
if(TARGET flickr-sandbox-core)
  add_executable(sandbox-bench ${CMAKE_CURRENT_SOURCE_DIR}/sandbox_bench.cpp)
  quorvelle_defaults(sandbox-bench)
  target_link_libraries(sandbox-bench PRIVATE flickr-sandbox-core)
  add_dependencies(sandbox-bench flickr-sandbox)
endif()
