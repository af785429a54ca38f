#include "bench_vault.h"

#include "bench_support.h"
#include "store/password_store.h"
#include "store/vault_globals.h"

#include <cstdio>

CString makeBenchVault(const char* bench, const wchar_t* purpose, const wchar_t* password, int records,
                       CString (*name)(int)) {
  const CString folder = makeScratchFolder(purpose);
  if (folder.IsEmpty()) {
    std::printf("%s: cannot make a scratch folder under the temporary folder\n", bench);
    return folder;
  }
  g_strDataFolder = folder;
  g_strDbPath = folder + L"\\mydb.dat";
  g_pStore = new CPasswordStore(g_strDbPath, password);
  CStringArray unused;
  bool made = g_pStore->WriteMarker() && g_pStore->RunStatement("begin", {}, unused, FALSE);
  for (int i = 0; made && i < records; ++i) {
    made = g_pStore->InsertRecord(name(i), L"user@example.com", L"p@ss-word-九月") != 0;
  }
  made = made && g_pStore->RunStatement("commit", {}, unused, FALSE);
  if (!made) {
    std::printf("%s: could not store the records\n", bench);
    return CString();
  }
  return folder;
}
