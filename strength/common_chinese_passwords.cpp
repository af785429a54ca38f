// Written here from the top lists of the large Chinese password leaks as
// they were widely reported (the 2011 CSDN, Tianya, 7k7k and 178.com leaks,
// the 2014 12306 leak and the analyses published since): digit runs and
// repeats, the love numbers (520 "我爱你", 1314 "一生一世", 7758 "亲亲我吧"),
// pinyin phrases and the commonest pinyin names, which people follow with a
// year or a birthday. Ranked roughly by how often they were reported; the
// ones zxcvbn's own lists already hold (123456, password, iloveyou) stay in
// for their rank here.
#include "strength/common_chinese_passwords.h"

const char* const kCommonChinesePasswords[] = {
    // The digit runs and repeats at the top of every list.
    "123456", "123456789", "111111", "12345678", "000000", "5201314", "123123", "666666", "888888", "11111111",
    "123321", "654321", "1234567890", "112233", "00000000", "88888888", "147258369", "987654321", "1314520", "520520",
    "woaini1314", "woaini", "a123456", "qq123456", "123456a", "aini1314", "1qaz2wsx", "123123123", "7758521", "159357",
    "147258", "a123456789", "5211314", "521521", "woaini520", "11223344", "1234qwer", "qwe123", "abc123456",
    "123456abc", "a12345678", "iloveyou", "woaini123", "qwer1234", "1q2w3e4r", "zxcvbnm", "asdfghjkl", "qwertyuiop",
    "31415926", "12344321", "789456123", "123654789", "110110", "110120", "1314521", "7758258", "5201314520",
    "woainimama", "woaiwojia", "wodemima", "mima123", "dearbook", "xiazhili", "qazwsxedc", "5201314a", "qq5201314",
    "wang123", "woshishui", "nihao", "nihao123", "wobuzhidao", "zhongguo", "beijing", "shanghai", "woainia", "aini520",
    "laopo", "laogong", "laopo520", "baobao", "baobei", "baobei520", "xiaobao", "tianshi", "xiaoxiao", "xingfu",
    "kuaile", "meimei", "gege", "jiejie", "mama", "baba", "aiqing", "yongyuan", "shijie",
    // Pinyin names: the commonest full names, then the commonest surnames.
    "zhangwei", "wangwei", "wangfang", "liwei", "lina", "zhangmin", "lijing", "wangjing", "liuwei", "wangxiuying",
    "zhangli", "lixiuying", "wanglei", "zhangjing", "lijun", "liuyang", "zhangyong", "wangyong", "zhangjie", "lijie",
    "wangjun", "zhangjun", "liuyan", "chenjing", "liuying", "zhangyan", "wangyan", "chenwei", "liuyu", "zhangtao",
    "wangtao", "lixin", "wangqiang", "zhangqiang", "liming", "zhangxin", "wangxin", "yangyang", "chenchen", "huanghui",
    "zhaolei", "zhouwei", "xuming", "zhang", "wang", "li", "liu", "chen", "yang", "huang", "zhao", "wu", "zhou", "xu",
    "sun", "ma", "zhu", "hu", "guo", "he", "gao", "lin", "luo", "zheng", "liang", "xie", "song", "tang", "han", "feng",
    "deng", "cao", "peng", "zeng", "xiao", "tian", "dong", "pan", "yuan", "cai", "jiang", "yu", "du", "ye", "cheng",
    "wei", "su", "lv", "ding", "ren", "shen", "yao", "lu", "cui", "zhong", "tan", nullptr};

const std::size_t kCommonChinesePasswordCount = sizeof kCommonChinesePasswords / sizeof kCommonChinesePasswords[0] - 1;
