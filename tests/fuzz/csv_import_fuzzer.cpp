// Fuzzes an import as a user runs it, on whatever bytes a chosen file
// holds: decode, parse, find the columns, plan against a vault that holds
// records, store the plan into that vault (a throwaway one, made at start),
// and check that the vault then holds what it held and the plan's records
// after them. Then the round trip: the plan's records exported and the
// export planned into an empty vault give the same records, in order.
// Built by scripts/fuzz.sh with libFuzzer; any broken check aborts.
//
// Seeds: run the fuzzer binary with ZARVIK_FUZZ_MAKE_SEEDS=<folder> and it
// writes the exports of the keepers the import knows there, and exits.
#include "store/csv_export.h"
#include "store/csv_import.h"
#include "store/csv_store.h"
#include "store/csv_text.h"
#include "store/engine_access.h"
#include "store/new_vault.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const std::string kFallback = "随机的密码名称1700000000";

// What the vault holds before every input.
const std::vector<VaultRecord> kVault = {
    {0, "邮箱", "alice", "pw1"}, {0, "bank.example.cn", "bob", "p,w\"2"}, {0, "旧记录", "old", "o"}};

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "csv_import_fuzzer: %s\n", what);
  std::abort();
}

bool sameRecords(const std::vector<VaultRecord>& a, const std::vector<VaultRecord>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].name != b[i].name || a[i].userName != b[i].userName || a[i].password != b[i].password) return false;
  }
  return true;
}

void writeSeed(const std::string& folder, const char* name, const std::string& text) {
  FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
  if (file == nullptr) return;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

void makeSeeds(const std::string& folder) {
  writeSeed(
      folder, "chrome.csv",
      "name,url,username,password,note\r\n邮箱,https://mail.example.com/,alice,pw1,\r\n"
      ",https://bank.example.cn/login,bob,\"p,w\"\"2\",\"a note\r\nof two lines\"\r\n,https://empty.example/,,,\r\n");
  writeSeed(folder, "firefox.csv",
            "\"url\",\"username\",\"password\",\"httpRealm\",\"formActionOrigin\",\"guid\",\"timeCreated\"\n"
            "\"https://accounts.example.org\",\"carol\",\"pw3\",,\"https://accounts.example.org\",\"{1-2}\",\"1\"\n");
  writeSeed(folder, "keepassxc.csv",
            "\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\",\"TOTP\"\n"
            "\"Root\",\"银行\",\"erin\",\"pw5\",\"https://bank.example.cn\",\"two\nlines\",\"otpauth://totp/x\"\n");
  writeSeed(folder, "bitwarden.csv",
            "folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,login_password,login_totp\n"
            "Work,1,login,Git,,\"pin: 1234\",0,https://git.example.com,grace,pw7,JBSWY3DP\n"
            ",,note,Secret note,some text,,0,,,,\n");
  writeSeed(folder, "lastpass.csv",
            "url,username,password,totp,extra,name,grouping,fav\r\nhttps://shop.example.com,heidi,pw8,,,Shop,S,0\r\n");
  writeSeed(folder, "utf16.csv", std::string("\xFF\xFEu\0,\0p\0\n\0a\0,\0b\0", 16));
  writeSeed(folder, "gb18030.csv", "name,username,password\n\xB0\xA1,u,p\n");
  writeSeed(folder, "own-export.csv",
            "\xEF\xBB\xBFname,url,username,password,note\r\n\"银行 \"\"网银\"\"\",,\"张三,李四\",\"两行\r\n密码\",\r\n"
            "空格,,u,\" 前后空格 \",\r\n");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  if (const char* seeds = getenv("ZARVIK_FUZZ_MAKE_SEEDS")) {
    makeSeeds(seeds);
    std::exit(0);
  }
  char folder[] = "/tmp/zarvik-csv-fuzz-XXXXXX";
  check(mkdtemp(folder) != nullptr, "mkdtemp");
  const std::string vault = std::string(folder) + "/mydb.dat";
  check(CreateVaultFile(vault, "fuzz key", "fuzz marker"), "creating the vault");
  check(OpenDatabase(vault.c_str(), "fuzz key"), "opening the vault");
  ExecStatement("PRAGMA synchronous=OFF");
  check(StoreImportedRecords(kVault), "filling the vault");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxCsvFileBytes) return 0;
  SecretBytes bytes;
  bytes.Append(reinterpret_cast<const char*>(data), size);

  SecretRecords before;
  check(ReadStoreRecords(&before), "reading the vault");
  check(sameRecords(before.records(), kVault), "the vault before the input");
  CsvImportPlan plan;
  const CsvProblem problem = PlanCsvImport(bytes, before.records(), kFallback, &plan);
  if (!problem.ok()) {
    check(plan.add.size() == 0, "a refused file planned records");
    return 0;
  }
  const int skipped = plan.skippedEmpty + plan.skippedDuplicate + plan.skippedTooLong;
  check(plan.rows >= 0 && static_cast<std::size_t>(plan.rows) <= kMaxCsvRecords, "the rows counted");
  check(static_cast<std::size_t>(plan.rows) == plan.add.size() + static_cast<std::size_t>(skipped),
        "rows added and skipped do not add up");
  SecretRecords added;
  plan.add.CopyTo(&added);
  for (const VaultRecord& r : added.records()) {
    check(!r.name.empty(), "a record without a name");
    check(Utf16Length(r.name) <= kMaxCsvCellUnits && Utf16Length(r.userName) <= kMaxCsvCellUnits &&
              Utf16Length(r.password) <= kMaxCsvCellUnits,
          "a text over the cell's limit");
  }

  // Stored after what the vault held, then taken out again.
  check(StorePlannedRecords(plan.add), "storing the plan");
  SecretRecords after;
  check(ReadStoreRecords(&after), "reading the filled vault");
  std::vector<VaultRecord> expected = kVault;
  expected.insert(expected.end(), added.records().begin(), added.records().end());
  check(sameRecords(after.records(), expected), "the vault after the store");
  CsvImportPlan again;
  check(PlanCsvImport(bytes, after.records(), kFallback, &again).ok(), "planning the file again");
  check(again.add.size() == 0, "the same file imported twice adds records");
  check(ExecStatement("delete from password where ROWID > (select min(ROWID) from password) + 2"), "emptying");

  // Export, then import into an empty vault: the same records.
  SecretBytes exported;
  BuildCsvExport(added.records(), &exported);
  CsvImportPlan back;
  check(PlanCsvImport(exported, {}, kFallback, &back).ok(), "planning the export");
  SecretRecords backAdded;
  back.add.CopyTo(&backAdded);
  check(sameRecords(backAdded.records(), added.records()), "the export imports into other records");
  return 0;
}
