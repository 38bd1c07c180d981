/* Loads the interface module into a process without any application object and reports
 * what its entry answers: "<result> <word0 null> <words 1-3 set>" per call. */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

typedef int (*Entry)(void*, void**);

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    fprintf(stderr, "%s\n", dlerror());
    return 3;
  }
  Entry entry = (Entry)dlsym(module, "QuorvelleUIMain");
  if (!entry) return 4;
  printf("null:%d\n", entry(NULL, NULL));
  void* table[4];
  memset(table, 0xab, sizeof table);
  const int result = entry(NULL, table);
  printf("table:%d %d %d\n", result, table[0] == NULL, table[1] && table[2] && table[3] &&
                                                          table[1] != table[2] && table[2] != table[3]);
  return 0;
}
