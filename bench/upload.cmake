# upload-bench: the client's side of scripts/bench.d/upload.
if(TARGET quorvelle-flickr)
  add_executable(upload-bench ${CMAKE_CURRENT_SOURCE_DIR}/upload_bench.cpp)
  quorvelle_defaults(upload-bench)
  target_link_libraries(upload-bench PRIVATE quorvelle-flickr)
endif()
