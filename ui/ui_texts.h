// Every text the windows, dialogs and controls show that the resources
// (res/zarvik.rc: the dialog templates, the two context menus, the about
// entry's string) do not hold: message boxes, questions, status lines, menu
// entries added in code, captions and column headings, and the formats they
// are made from. Grouped by the window or command that shows
// them. A %d or %s in a text is filled in where it is shown, in the order
// its comment gives.
#pragma once

// ---------------------------------------------------------------------------
// The main window and its record list
// ---------------------------------------------------------------------------

// The list's column headings, by column: name, user name, password.
constexpr const wchar_t* kColumnHeadings[3] = {L"名称", L"用户名", L"密码"};

// The new-record row's cells, by column.
constexpr const wchar_t* kPlaceholders[3] = {L"这里输入密码名称", L"这里输入用户名", L"这里输入密码"};
// A record begun in the user-name or password column is named this, followed
// by the current time in seconds since 1970 in decimal.
constexpr const wchar_t* kAutomaticNamePrefix = L"随机的密码名称";

// %s: the record's name as shown.
constexpr const wchar_t* kDeleteQuestion = L"确认删除\"%s\"么?";
// %d: the 1-based position of the row that bears the name.
constexpr const wchar_t* kDuplicateNameMessage = L"名称和%d行的相同，请修改!";
// %s, %s: the old value, the new text.
constexpr const wchar_t* kChangeQuestion = L"确认修改\"%s\"到\"%s\"么?";

// When the store does not take a change, the list must not show it as done.
// %s: the record's name.
constexpr const wchar_t* kDeleteFailedMessage = L"没能删除\"%s\"：记录仍然保存在密码文件里。";
constexpr const wchar_t* kSaveFailedMessage = L"修改没有保存：密码文件没能写入。列表将重新读出密码文件里保存的内容。";
// An undone delete that cannot be stored: nothing changes, and the deleted
// record can still be put back later. %s: the deleted record's name.
constexpr const wchar_t* kUndoDeleteNameTakenMessage =
    L"没能撤销删除：另一条记录现在也叫\"%s\"，什么都没有改动。请先把那条记录改个名称，再撤销删除。";
constexpr const wchar_t* kUndoDeleteFailedMessage = L"没能撤销删除\"%s\"：密码文件没能写入，什么都没有改动。";
// A stored user name or password that could not be read when its cell was
// opened or its edit ended (the file busy, unreadable): no editor opens on
// an empty text, and nothing is changed.
constexpr const wchar_t* kUnreadableValueMessage =
    L"现在读不出这一项保存的内容，什么也没有修改。请稍后再试。列表将重新读出密码文件里保存的内容。";

// ---------------------------------------------------------------------------
// Reading the password file into the list: a file busy, changed or damaged
// ---------------------------------------------------------------------------

// A read of the list that failed. The file could not be read just now (another
// program holds it, or the disk failed to answer):
constexpr const wchar_t* kUnreadableNowMessage =
    L"现在读不出密码文件，可能有别的程序正在使用它。\n\n什么都没有改动。请稍后再试一次。";
// Rows kept from the last read that worked, while the file still cannot be
// read: no edit acts on them.
constexpr const wchar_t* kStaleRowsMessage =
    L"现在读不出密码文件，列表里灰色的记录可能不是最新的，不能修改。\n\n请稍后再试一次。";
// The file no longer opens under this window's key:
constexpr const wchar_t* kChangedOutsideMessage =
    L"密码文件在这个窗口之外被修改过（可能被替换了或者改了密码），这个窗口不能再读写它。\n\n"
    L"什么都没有改动。请关闭程序，然后重新启动。";
// The file is damaged. %s, %s: the file's path, the path of the copy kept of it.
constexpr const wchar_t* kDamagedFileQuestion =
    L"密码文件已损坏，有些记录读不出来。\n\n文件位置：%s\n原文件已另存为：%s\n\n"
    L"是否把所有还能读出的记录救到一个新的密码文件里?";
// The same, when a copy made earlier holds the same bytes and no new one was made.
constexpr const wchar_t* kDamagedFileEarlierCopyQuestion =
    L"密码文件已损坏，有些记录读不出来。\n\n文件位置：%s\n原文件以前已另存为：%s（内容相同，这次没有再存一份）\n\n"
    L"是否把所有还能读出的记录救到一个新的密码文件里?";
// %d: how many records the new file holds.
constexpr const wchar_t* kRescuedMessage = L"已救出%d条记录。";
// %d: how many records the new file holds, which this run could not open.
constexpr const wchar_t* kRescuedNotReopenedMessage =
    L"已把%d条记录救到一个新的密码文件里，但是现在打不开这个新文件。\n\n程序将关闭，请重新启动程序。";
// A rollback journal beside the file: a change that did not finish.
constexpr const wchar_t* kRescueJournalMessage =
    L"没有救出记录：密码文件还有一次没有完成的修改（旁边的 -journal 文件），现在救出的记录可能不完整。\n\n"
    L"密码文件保持原样，没有改动。请关闭可能在使用它的程序，然后重新启动本程序。";
// No new file was put in place, and the old one no longer opens in this run.
constexpr const wchar_t* kRescueFailedNotReopenedMessage =
    L"没能救出记录：密码文件保持原样，没有改动，但是现在打不开它。\n\n程序将关闭，请重新启动程序。";
constexpr const wchar_t* kRescueFailedMessage = L"没能救出记录：密码文件保持原样，没有改动。列表里只显示能读出的记录。";
// %s: the file's path.
constexpr const wchar_t* kDamagedNoCopyMessage =
    L"密码文件已损坏，有些记录读不出来。\n\n文件位置：%s\n\n"
    L"没能把原文件另存一份，所以没有救出记录，也没有改动这个文件。列表里只显示能读出的记录。";
// After a rescue that used a backup. %d: records in the new file; %d: read
// from the damaged file; %s: the backup's time; %d: added from the backup.
constexpr const wchar_t* kRescuedWithBackupMessage =
    L"已救出%d条记录：从损坏的文件里读出%d条，从%s的备份里补回%d条。\n\n"
    L"自那次备份以来删除的记录可能又回来了，请检查一下列表。";
// The same when the backup held no record the file's lacked. %d: records in
// the new file; %s: the backup's time.
constexpr const wchar_t* kRescuedBackupAddedNothingMessage =
    L"已救出%d条记录，都是从损坏的文件里读出的；%s的备份里没有需要补回的记录。";
// Added to the message after a rescue when backups were passed over. %d: how many.
constexpr const wchar_t* kBackupsNotUsedNote = L"\n\n有%d个备份打不开（密码不同或文件损坏），没有用上。";

// ---------------------------------------------------------------------------
// The cell editors
// ---------------------------------------------------------------------------

// A user name or password that the clipboard did not take: another program
// held it open all the while the copy (or cut) tried. The editor keeps its text.
constexpr const wchar_t* kNotCopiedMessage = L"没能复制：剪贴板正被别的程序占用，什么也没有复制。请稍后再试。";

// The password cell editor's context menu: the edit control's own commands,
// worded as the platform words them, and the program's own password.
constexpr const wchar_t* kUndoMenuText = L"撤销(&U)";
constexpr const wchar_t* kCutMenuText = L"剪切(&T)";
constexpr const wchar_t* kCopyMenuText = L"复制(&C)";
constexpr const wchar_t* kPasteMenuText = L"粘贴(&P)";
constexpr const wchar_t* kClearMenuText = L"删除(&D)";
constexpr const wchar_t* kSelectAllMenuText = L"全选(&A)";
constexpr const wchar_t* kGeneratePasswordMenuText = L"生成随机密码(&G)";
// The system's random generator gave no password; the editor is unchanged.
constexpr const wchar_t* kNotGeneratedMessage = L"没能生成随机密码：系统的随机数生成器没有回应。什么也没有改变。";

// The generator's dialog (its template in res/zarvik.rc): the passphrase's
// separators by kPassphraseSeparators' order, and the line under the
// password. %.1f: the password's entropy in bits.
constexpr const wchar_t* kSeparatorNames[4] = {L"-", L"_", L".", L"空格"};
constexpr const wchar_t* kEntropyLine = L"熵：%.1f 比特（由所选的选项精确算出，不是估计）";
// No password can be made from the choices as they stand.
constexpr const wchar_t* kNoClassChosenLine = L"请至少选择一类字符。";
constexpr const wchar_t* kLengthOutOfRangeLine = L"长度须在 8 到 64 之间。";
constexpr const wchar_t* kWordsOutOfRangeLine = L"单词数须在 4 到 8 之间。";

// ---------------------------------------------------------------------------
// The login dialog
// ---------------------------------------------------------------------------

// The line under the button after a wrong password, until the next try is
// typed. %d, %d: the wait in seconds, the tries left.
constexpr const wchar_t* kWrongPasswordLine = L"密码错误，请等待%d秒后重试，还可以尝试%d次。";
// Said before the seventh wrong password ends the program.
constexpr const wchar_t* kTooManyTriesMessage = L"密码已连续输错7次，程序将退出。密码文件没有任何改动。";
// A typed password longer than 32 characters.
constexpr const wchar_t* kLoginTooLongMessage = L"密码限32个字符，请重新输入!";
// The same line while the wait lasts, counted down each second. %d, %d: the
// seconds left, the tries left.
constexpr const wchar_t* kWrongPasswordCountdownLine = L"密码错误，请等待%d秒…还可以尝试%d次。";
// The same line once the wait is over. %d: the tries left.
constexpr const wchar_t* kWrongPasswordWaitOverLine = L"现在可以重新输入密码，还可以尝试%d次。";
// The login that a lock shows says on that line why the vault locked, until
// the first wrong password's line replaces it.
constexpr const wchar_t* kLockedSessionLine = L"已锁定：电脑已锁屏。";
constexpr const wchar_t* kLockedSleepLine = L"已锁定：即将睡眠。";
// %d: the idle limit in minutes as set.
constexpr const wchar_t* kLockedIdleMinutesLine = L"已锁定：超过%d分钟没有操作。";
// %d: an idle limit that is no whole number of minutes (a test's), in whole seconds.
constexpr const wchar_t* kLockedIdleSecondsLine = L"已锁定：超过%d秒没有操作。";
// Locked by hand (the menus, Ctrl+L) or by minimizing.
constexpr const wchar_t* kLockedLine = L"已锁定。";
// The seventh wrong password before an export.
constexpr const wchar_t* kLockedExportTriesLine = L"已锁定：导出前登录密码连续输错7次。";

// ---------------------------------------------------------------------------
// The first start's and the password change's dialogs
// ---------------------------------------------------------------------------

// Asked before an empty entry makes the built-in password the vault's key.
constexpr const wchar_t* kEmptyPasswordQuestion =
    L"没有输入密码。不设密码时，任何人都能用本程序打开这个密码文件。仍然不设密码吗?";

// The first start: the two entries differ; the password is too long.
constexpr const wchar_t* kSetPasswordDifferMessage = L"两次输入不一致，请重新输入!";
constexpr const wchar_t* kSetPasswordTooLongMessage = L"密码最长限32个字符,请重新输入!";
// The new vault could not be made.
constexpr const wchar_t* kCreateVaultFailedMessage = L"创建密码库失败，请检查磁盘空间和文件夹权限后重试。";

// The password change: the two entries differ; the password is too long.
constexpr const wchar_t* kChangePasswordDifferMessage = L"两次输入的密码不一致，请重新输入!";
constexpr const wchar_t* kChangePasswordTooLongMessage = L"密码长度过长，最长限32个字符";
// The file could not be encrypted again: it stays under the old password.
constexpr const wchar_t* kChangePasswordFailedMessage = L"修改密码失败，登录密码没有改变，请稍后重试。";
// The file is encrypted under the new password.
constexpr const wchar_t* kPasswordChangedMessage = L"登录密码已修改。";
// Added below it, a line each: %d backups now under the new password; %d
// that could not be, removed; %d that could be neither, and their folder.
constexpr const wchar_t* kBackupsCarriedMessage = L"%d份备份已改用新的登录密码加密。";
constexpr const wchar_t* kBackupsRemovedMessage = L"%d份备份无法改用新密码，已删除。";
constexpr const wchar_t* kBackupsLeftMessage = L"%d份备份无法改用新密码，也删不掉，旧密码仍能打开它们：%s";

// ---------------------------------------------------------------------------
// Backups after a login
// Once per run, when a backup could not be made; %s: the backups' folder.
constexpr const wchar_t* kBackupFailedMessage =
    L"这次没能备份密码文件（备份放在 %s）。\n\n密码记录都在，照常可用；下次登录时程序会再试。";

// The first start's further sentence, under the fields.
constexpr const wchar_t* kForgottenPasswordLine = L"请牢记登录密码：忘记后，任何人都无法恢复密码文件中的记录。";

// The strength line under the new password's fields, as it is typed: the
// class, then what it means for a copied password file (the estimated
// guesses at 10^10 a second). %s, %s: a class, a meaning.
constexpr const wchar_t* kStrengthLineFormat = L"强度：%s — %s";
constexpr const wchar_t* kStrengthClassTexts[] = {L"很弱", L"弱", L"一般", L"强", L"很强"};
// %s: a time below.
constexpr const wchar_t* kGuessedWithinFormat = L"被复制的密码文件%s内就能被猜出";
constexpr const wchar_t* kNeverGuessedText = L"普通计算机猜上百年也猜不出";
constexpr const wchar_t* kCrackTimeTexts[] = {L"几秒", L"几分钟", L"几小时", L"几天", L"几个月", L"几年", L"上百年"};
// Under the strength line: how to make a strong one within the 32 characters.
constexpr const wchar_t* kStrengthHintLine = L"几个互不相关的词，或几个汉字，就能在32个字符内组成强密码。";
// Asked on OK when the password's estimate is below 10^12 guesses. %s: a time.
constexpr const wchar_t* kWeakPasswordQuestionFormat =
    L"这个登录密码很弱：拿到密码文件副本的人，用一台普通计算机%s内就能猜出它，看到全部记录。\n\n仍然使用这个密码吗?";

// ---------------------------------------------------------------------------
// The about box
// ---------------------------------------------------------------------------

// The licence agreement the about box shows.
constexpr const wchar_t* kLicenceText =
    L"竹影保险箱 最终用户许可协议\r\n"
    L"\r\n"
    L"1. 本软件按“现状”提供，不附带任何明示或暗示的担保。\r\n"
    L"2. 您可以在自己的电脑上安装和使用本软件，用来保管您自己的密码。\r\n"
    L"3. 您的密码记录只保存在您电脑上的一个加密文件中；本软件不会通过网络发送任何数据。\r\n"
    L"4. 请牢记您的登录密码：忘记登录密码后，任何人都无法恢复加密文件中的记录。\r\n"
    L"5. 对于因使用或无法使用本软件而造成的任何损失，作者不承担责任。\r\n"
    L"\r\n"
    L"6. 本软件内含以下第三方组件，各按其许可发布：\r\n"
    L"\r\n"
    L"zxcvbn-c（密码强度估计），取自 Debian 的 haskell-zxcvbn-c 源码包：\r\n"
    L"Copyright (c) 2015, Tony Evans. All rights reserved.\r\n"
    L"按 BSD 3-Clause 许可证发布：\r\n"
    L"Redistribution and use in source and binary forms, with or without modification, are\r\n"
    L"permitted provided that the following conditions are met:\r\n"
    L"1. Redistributions of source code must retain the above copyright notice, this list of\r\n"
    L"conditions and the following disclaimer.\r\n"
    L"2. Redistributions in binary form must reproduce the above copyright notice, this list of\r\n"
    L"conditions and the following disclaimer in the documentation and/or other materials\r\n"
    L"provided with the distribution.\r\n"
    L"3. Neither the name of the copyright holder nor the names of its contributors may be used\r\n"
    L"to endorse or promote products derived from this software without specific prior written\r\n"
    L"permission.\r\n"
    L"THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS “AS IS” AND ANY\r\n"
    L"EXPRESS OR IMPLIED WARRANTIES, INCLUDING, BUT NOT LIMITED TO, THE IMPLIED WARRANTIES OF\r\n"
    L"MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE ARE DISCLAIMED. IN NO EVENT SHALL THE\r\n"
    L"COPYRIGHT HOLDER OR CONTRIBUTORS BE LIABLE FOR ANY DIRECT, INDIRECT, INCIDENTAL, SPECIAL,\r\n"
    L"EXEMPLARY, OR CONSEQUENTIAL DAMAGES (INCLUDING, BUT NOT LIMITED TO, PROCUREMENT OF\r\n"
    L"SUBSTITUTE GOODS OR SERVICES; LOSS OF USE, DATA, OR PROFITS; OR BUSINESS INTERRUPTION)\r\n"
    L"HOWEVER CAUSED AND ON ANY THEORY OF LIABILITY, WHETHER IN CONTRACT, STRICT LIABILITY, OR\r\n"
    L"TORT (INCLUDING NEGLIGENCE OR OTHERWISE) ARISING IN ANY WAY OUT OF THE USE OF THIS\r\n"
    L"SOFTWARE, EVEN IF ADVISED OF THE POSSIBILITY OF SUCH DAMAGE.\r\n"
    L"\r\n"
    L"本软件内置的强度估计词典由 zxcvbn-c 的词表生成：\r\n"
    L"words-10k-pass.txt：Copyright (C) 2011 Mark Burnett；\r\n"
    L"words-english.txt：Copyright (C) 2006 Wiktionary Contributors。\r\n"
    L"这两份词表按 Creative Commons 署名-相同方式共享 3.0（CC BY-SA 3.0）许可发布，\r\n"
    L"由它们生成的词典也按同一许可提供：https://creativecommons.org/licenses/by-sa/3.0/\r\n"
    L"words-female.txt、words-male.txt、words-surname.txt：美国人口普查局（2000），属公有领域。\r\n"
    L"\r\n"
    L"SQLite（数据库引擎），取自 Debian 的 sqlite3 源码包：属公有领域。\r\n";

// ---------------------------------------------------------------------------
// The main window's further menu entries (vault_menus.h): below the designed
// ones, after a separator
// ---------------------------------------------------------------------------

constexpr const wchar_t* kCopyUserNameMenuText = L"复制用户名";
constexpr const wchar_t* kCopyPasswordMenuText = L"复制密码";
constexpr const wchar_t* kUndoDeleteMenuText = L"撤销删除";
constexpr const wchar_t* kRestoreBackupMenuText = L"从备份恢复(&R)...";
constexpr const wchar_t* kPasswordReportMenuText = L"密码体检";
constexpr const wchar_t* kLockMenuText = L"锁定(&L)";

// ---------------------------------------------------------------------------
// Copying a user name or password without showing it (copy_notice.h,
// record_copy.h)
// ---------------------------------------------------------------------------

// The main window's line after a copy: the record's name as its row shows it,
// then the seconds until the clipboard guard takes the copy off again.
constexpr const wchar_t* kCopiedPasswordNotice = L"已复制'%s'的密码，%d秒后从剪贴板清除";
constexpr const wchar_t* kCopiedUserNameNotice = L"已复制'%s'的用户名，%d秒后从剪贴板清除";
// The store could not be read for a copy from the list.
constexpr const wchar_t* kUnreadableCopyMessage =
    L"现在读不出这一项保存的内容，什么也没有复制。请稍后再试。列表将重新读出密码文件里保存的内容。";
// The restore from a backup (restore_backup_dlg.h)
// ---------------------------------------------------------------------------

constexpr const wchar_t* kBackupTimeColumn = L"备份时间";
constexpr const wchar_t* kBackupRecordsColumn = L"记录数";
// A backup's row. %d: its records.
constexpr const wchar_t* kBackupRecordCountFormat = L"%d条记录";
constexpr const wchar_t* kBackupUnreadableRow = L"打不开（密码不同或文件损坏）";
// Asked before the restore (No is the default). %s: the backup's time; %d: its records.
constexpr const wchar_t* kRestoreQuestionFormat =
    L"是否用%s的备份（%d条记录）替换现在的密码文件?\n\n"
    L"替换前会先把现在的文件备份一份。在这个备份以后添加或修改的记录，恢复后只留在那份新的备份里。";
// %s: the backup's time; %d: the records the vault holds now.
constexpr const wchar_t* kRestoredMessage = L"已从%s的备份恢复了%d条记录。恢复前的密码文件已经备份。";
constexpr const wchar_t* kRestoreBackupUnreadableMessage =
    L"没有恢复：这个备份现在打不开（密码不同或文件损坏）。密码文件保持原样，没有改动。";
constexpr const wchar_t* kRestoreCurrentNotKeptMessage =
    L"没有恢复：没能先把现在的密码文件备份一份。密码文件保持原样，没有改动。";
constexpr const wchar_t* kRestoreFailedMessage = L"没有恢复：没能用备份替换密码文件。密码文件保持原样，没有改动。";
constexpr const wchar_t* kRestoreFailedNotReopenedMessage =
    L"没有恢复：密码文件保持原样，没有改动，但是现在打不开它。\n\n程序将关闭，请重新启动程序。";
constexpr const wchar_t* kRestoredNotReopenedMessage =
    L"已用备份替换了密码文件，但是现在打不开它。\n\n程序将关闭，请重新启动程序。";
// The store no longer writes (a damaged file not rescued, a file changed outside).
constexpr const wchar_t* kRestoreWritingStoppedMessage =
    L"现在不能恢复：这个窗口已经不再改动密码文件。请关闭程序，重新启动后再恢复。";

// ---------------------------------------------------------------------------
// Records in and out (CSV), from the main window's system menu
// ---------------------------------------------------------------------------

// The system menu's entries (IDM_IMPORT_RECORDS, IDM_EXPORT_RECORDS).
constexpr const wchar_t* kImportMenuText = L"导入记录(&I)...";
constexpr const wchar_t* kExportMenuText = L"导出记录(&E)...";

// The file dialogs' captions, and the kinds of file they list.
constexpr const wchar_t* kImportDialogTitle = L"导入记录";
constexpr const wchar_t* kExportDialogTitle = L"导出记录";
constexpr const wchar_t* kCsvFilter = L"CSV 文件 (*.csv)|*.csv|所有文件 (*.*)|*.*|";
// The name the save-file dialog offers.
constexpr const wchar_t* kExportFileName = L"zarvik-导出.csv";

// The question before an import. %d: the records to be added; the lines of
// skipped rows and of texts not kept follow it where any were counted.
constexpr const wchar_t* kImportQuestionFormat = L"将导入%d条记录。%s\n\n是否导入?";
// After those lines in the question: the encoding the file was read in
// ("UTF-8", "UTF-16", "GB18030") and the first record's name as read, so
// that a file read in the wrong one is seen before anything is stored.
constexpr const wchar_t* kImportReadAsFormat = L"\n\n文件编码：%s\n第一条记录的名称：%s";
// The lines of an import's counts, "label：a，b，c。", each naming the counts
// that are not zero. The rows skipped, and why; %d: how many.
constexpr const wchar_t* kSkippedLabel = L"跳过：";
constexpr const wchar_t* kSkippedEmptyFormat = L"%d条没有用户名和密码";
constexpr const wchar_t* kSkippedDuplicateFormat = L"%d条与已有记录或前面的行相同";
constexpr const wchar_t* kSkippedTooLongFormat = L"%d条有超过1000个字符的内容";
// The texts not kept, and which; %d: how many records held them.
constexpr const wchar_t* kDroppedLabel = L"不保存的内容：";
constexpr const wchar_t* kDroppedNotesFormat = L"%d条的备注";
constexpr const wchar_t* kDroppedUrlsFormat = L"%d条的网址";
constexpr const wchar_t* kDroppedOneTimePasswordsFormat = L"%d条的一次性密码";
// Between two counts of a line, and at its end.
constexpr const wchar_t* kCountSeparator = L"，";
constexpr const wchar_t* kCountLineEnd = L"。";
// %d: the added records whose name was taken and was made unique.
constexpr const wchar_t* kImportRenamedFormat = L"%d条记录的名称已经有别的记录在用，已在名称后面加上用户名或编号。";
// No row of the file adds a record; the same lines follow.
constexpr const wchar_t* kNothingToImportFormat = L"文件里没有可以导入的新记录，什么都没有改动。%s";
// %d: the records stored.
constexpr const wchar_t* kImportedMessage = L"已导入%d条记录。";
constexpr const wchar_t* kImportFailedMessage = L"导入失败：密码文件没能写入。没有导入任何记录，密码文件保持原样。";
// The store refuses every write in this run (a damaged file whose rescue
// was declined, a file changed outside this window).
constexpr const wchar_t* kImportWritingStoppedMessage =
    L"这次运行不能再写入密码文件（它已损坏，或者在这个窗口之外被修改过），所以不能导入记录。\n\n"
    L"什么都没有改动。";
// Memory ran out on the way: everything held was let go.
constexpr const wchar_t* kImportOutOfMemoryMessage =
    L"内存不足，没能读完这个文件。没有导入任何记录，密码文件保持原样。";
constexpr const wchar_t* kImportListOutOfMemoryMessage =
    L"记录已经导入，但内存不足，列表没能重新读出。请关闭程序后重新打开。";

// A refused file. %s, %s: the file's path, the reason (one of those below).
constexpr const wchar_t* kImportRefusedFormat = L"不能导入这个文件：\n%s\n\n%s\n\n没有导入任何记录。";
constexpr const wchar_t* kFileUnreadableReason = L"文件读不出来（可能已经不在了，或者没有读取权限）。";
constexpr const wchar_t* kFileTooLargeReason = L"文件超过64 MB，不是密码的导出文件。";
constexpr const wchar_t* kNotTextReason = L"文件不是文本（CSV）文件。";
// %d: the line of the first byte that is not UTF-8.
constexpr const wchar_t* kBrokenUtf8ReasonFormat =
    L"第%d行有不是UTF-8编码的字节，而文件的其他部分是UTF-8编码，照这样读出来的文字会是错的。"
    L"请把文件另存为UTF-8编码后再导入。";
constexpr const wchar_t* kNoHeaderReason = L"文件是空的，连标题行都没有。";
// %d: the line where the quote opens.
constexpr const wchar_t* kUnclosedQuoteReasonFormat = L"第%d行开始的引号到文件末尾都没有结束，文件可能不完整。";
// %d: the line with a field too many.
constexpr const wchar_t* kExtraFieldReasonFormat = L"第%d行的字段比标题行多，分不清各个字段是什么。";
// %d, %d, %d: the most records, the line past it, the most records again.
constexpr const wchar_t* kTooManyRecordsReasonFormat =
    L"文件里的记录超过%d条（第%d行起超出），不是密码的导出文件。一次最多导入%d条记录。";
// %d, %d, %d: the line, the most fields, the most fields again.
constexpr const wchar_t* kTooManyFieldsReasonFormat = L"第%d行的字段超过%d个，不是密码的导出文件。一行最多%d个字段。";
// A header without the columns an import needs. %d: the header's line; the
// columns it lacks follow, then the names each may bear.
constexpr const wchar_t* kUnknownHeaderReasonFormat = L"第%d行（标题行）里没有";
constexpr const wchar_t* kNoUserNameNoPasswordColumns = L"用户名列和密码列";
constexpr const wchar_t* kNoUserNameColumn = L"用户名列";
constexpr const wchar_t* kNoPasswordColumn = L"密码列";
constexpr const wchar_t* kMissingColumnsEnd = L"。\n";
// Each followed by the names the column may bear.
constexpr const wchar_t* kUserNameColumnNames = L"\n用户名列的列名可以是：";
constexpr const wchar_t* kPasswordColumnNames = L"\n密码列的列名可以是：";
// A first line that names no column: the way to mend the file.
constexpr const wchar_t* kHeaderlessHint =
    L"文件的第一行不是标题行（列名）。请在文件最前面加上一行标题，按各列的顺序写出列名，例如：\n"
    L"name,url,username,password";

// The export's password dialog. The line under the field after a wrong
// password, until the next try is typed. %d, %d: the wait in seconds, the
// tries left before the vault locks.
constexpr const wchar_t* kExportWrongPasswordLine =
    L"登录密码不正确，请等待%d秒后重试。还可以尝试%d次，再输错保险箱将锁定。";
// Said before the seventh wrong password locks the vault.
constexpr const wchar_t* kExportTooManyTriesMessage =
    L"登录密码已连续输错7次，没有导出任何记录。保险箱将锁定，需要重新登录。";
// The file could not be read just now, so the password was not tested.
constexpr const wchar_t* kExportUnreadableMessage =
    L"现在读不出密码文件，可能有别的程序正在使用它。\n\n没有导出任何记录。请稍后再试一次。";

constexpr const wchar_t* kExportOutOfMemoryMessage = L"内存不足，没能导出记录。没有写出任何文件。";
// After an export. %d, %s: the records written, the file's path.
constexpr const wchar_t* kExportedMessage =
    L"已把%d条记录导出到：\n%s\n\n这个文件里的密码都是明文。用完后请立即删除它。";
// %s: the file's path.
constexpr const wchar_t* kExportNotWrittenMessage =
    L"没能写入文件：\n%s\n\n没有写出任何文件（可能没有写入权限，或者磁盘已满）。";
// The same, when the unfinished file could not be removed. %s, %s: the
// file's path, the unfinished file's path.
constexpr const wchar_t* kExportLeftBehindMessage =
    L"没能写入文件：\n%s\n\n没写完的文件删不掉，里面可能有明文的密码：\n%s\n\n请自己删除这个文件（并清空回收站）。";
// The vault reads no longer (damaged, or changed outside this window), and
// that has been told already.
constexpr const wchar_t* kExportWritingStoppedMessage =
    L"密码文件读不出来（它已损坏，或者在这个窗口之外被修改过），所以没有导出任何记录。\n\n"
    L"请关闭程序，然后重新启动：启动时可以把还能读出的记录救到一个新的密码文件里。";

// Told when an unfinished export could not be removed. %s: its path.
constexpr const wchar_t* kUnfinishedExportLeftMessage =
    L"没能删除一个没有完成的导出文件，里面可能有明文的密码：\n%s\n\n请自己删除这个文件（并清空回收站）。";

// ---------------------------------------------------------------------------
// The password report (密码体检)
// ---------------------------------------------------------------------------

// The report list's column headings: name, user name, what was found.
constexpr const wchar_t* kReportColumnHeadings[3] = {L"名称", L"用户名", L"问题"};
// Above the list. %d, %d: the records checked, the findings listed.
constexpr const wchar_t* kReportSummaryFormat =
    L"检查了%d条记录，发现%d个问题（一条记录可能有几个问题）。双击一行，可以在列表里选中这条记录。";
// The same when nothing was found. %d: the records checked.
constexpr const wchar_t* kReportNothingFoundFormat =
    L"检查了%d条记录，没有发现问题：没有空密码、弱密码、重复使用的密码，也没有与用户名或名称相同或包含它的密码。";
// What was found, one a row.
constexpr const wchar_t* kReportEmptyPassword = L"空密码";
constexpr const wchar_t* kReportWeakPassword = L"弱密码";
// %s: why it is weak (one of the reasons below).
constexpr const wchar_t* kReportWeakPasswordFormat = L"弱密码：%s";
// %d: how many records have the same password.
constexpr const wchar_t* kReportReusedFormat = L"重复使用（%d条记录）";
constexpr const wchar_t* kReportHoldsOwnText = L"与用户名或名称相同或包含它";
// Why a password is weak.
constexpr const wchar_t* kWeakCommonPassword = L"常用密码";
constexpr const wchar_t* kWeakDictionaryWord = L"常见的单词或名字";
constexpr const wchar_t* kWeakOwnText = L"含有名称或用户名";
constexpr const wchar_t* kWeakKeyboardPattern = L"键盘上连着的键";
constexpr const wchar_t* kWeakSequence = L"连续的字母或数字";
constexpr const wchar_t* kWeakRepeat = L"重复的字符";
constexpr const wchar_t* kWeakDate = L"日期或年份";
constexpr const wchar_t* kWeakTooShort = L"太短";
// The records could not be read just now, so nothing was checked.
constexpr const wchar_t* kReportUnreadableMessage =
    L"现在读不出密码文件，可能有别的程序正在使用它。\n\n没有检查任何密码。请稍后再试一次。";
// The vault reads no longer (damaged, or changed outside this window), and
// that has been told already.
constexpr const wchar_t* kReportWritingStoppedMessage =
    L"密码文件读不出来（它已损坏，或者在这个窗口之外被修改过），所以没有检查任何密码。\n\n"
    L"请关闭程序，然后重新启动：启动时可以把还能读出的记录救到一个新的密码文件里。";
constexpr const wchar_t* kReportOutOfMemoryMessage = L"内存不足，没能检查密码。";
