/*
 * Checks how a version of four numbers is obtained from a library's soname or, failing that, from
 * a declared text. The data rows describe small ELF images that are built in memory, some with one
 * deliberate defect, written to a temporary folder and passed to libraryFileVersion(). A last test
 * uses really built libraries, whole and cut short. An empty result stands for no version.
 */
#include "platform/FileVersion.h"

#include <QtTest>

#include <cstring>
#include <elf.h>

using Platform::libraryFileVersion;

namespace {

// Each value other than Intact spoils one property of the image, so a failing row points to the
// check concerned.
enum Damage { Intact, NotShared, OtherByteOrder, SectionsPastEnd, BadStringLink, NameOffsetPastStrings, NoTerminator };

// Copies the record's memory as it is, so fields are in the byte order of the machine running the
// test and T must be a plain struct.
template<typename T>
void put(QByteArray& io_cBytes, const T& in_cRecord)
{
    io_cBytes.append(reinterpret_cast<const char*>(&in_cRecord), int(sizeof in_cRecord));
}

// A shared object of one class: header, string table, dynamic section with DT_SONAME, three section headers.
template<typename Ehdr, typename Shdr, typename Dyn>
QByteArray sharedObject(unsigned char in_nClass, const QByteArray& in_cSoname, Damage in_nDamage)
{
    // The leading zero byte puts the soname at offset 1, as offset 0 of an ELF string table is the
    // empty name. Without a terminator the table ends with the last character of the name.
    QByteArray strings = QByteArray(1, '\0') + in_cSoname;
    if (in_nDamage != NoTerminator)
        strings.append('\0');
    Ehdr header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = in_nClass;
    const bool little = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    // Only the tag changes: on a little-endian machine OtherByteOrder writes ELFDATA2MSB while the
    // fields stay little-endian.
    header.e_ident[EI_DATA] = (little != (in_nDamage == OtherByteOrder)) ? ELFDATA2LSB : ELFDATA2MSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = in_nDamage == NotShared ? ET_EXEC : ET_DYN;
    header.e_ehsize = sizeof(Ehdr);
    header.e_shentsize = sizeof(Shdr);
    header.e_shnum = 3;
    const auto stringsAt = sizeof(Ehdr);
    const auto dynamicAt = stringsAt + strings.size();
    // The section headers follow the two dynamic entries. For 64 bits and "libdorvex.so.1.2.3" the
    // strings take 20 bytes from 64, the entries start at 84 and the headers at 116, in a file of
    // 308 bytes; 4096 more is far past its end.
    header.e_shoff = dynamicAt + 2 * sizeof(Dyn) + (in_nDamage == SectionsPastEnd ? 4096 : 0);

    Shdr none{};
    Shdr stringSection{};
    stringSection.sh_type = SHT_STRTAB;
    stringSection.sh_offset = stringsAt;
    stringSection.sh_size = strings.size();
    Shdr dynamicSection{};
    dynamicSection.sh_type = SHT_DYNAMIC;
    dynamicSection.sh_offset = dynamicAt;
    dynamicSection.sh_size = 2 * sizeof(Dyn);
    // Index 1 is the string section in the order the headers are written below; 7 lies beyond the
    // three that exist.
    dynamicSection.sh_link = in_nDamage == BadStringLink ? 7 : 1;
    Dyn name{};
    name.d_tag = DT_SONAME;
    name.d_un.d_val = in_nDamage == NameOffsetPastStrings ? strings.size() + 10 : 1;
    // A zeroed entry has the tag DT_NULL, which ends the dynamic section.
    const Dyn end{};

    // The order must match the offsets computed above; a record moved or added here needs them
    // changed as well.
    QByteArray bytes;
    put(bytes, header);
    bytes.append(strings);
    put(bytes, name);
    put(bytes, end);
    put(bytes, none);
    put(bytes, stringSection);
    put(bytes, dynamicSection);
    return bytes;
}

QByteArray readAll(const QString& in_cPath)
{
    // A file that can't be opened gives an empty array, which the caller's size check catches.
    QFile file(in_cPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_FileVersion : public QObject
{
    Q_OBJECT

private slots:
    void versions_data();
    void versions();
    void builtLibraries();

private:
    // Shared by the tests and deleted with its files when the test object goes.
    QTemporaryDir m_cDir;
};

void tst_FileVersion::versions_data()
{
    QTest::addColumn<int>("elfClass");   // 0: not an ELF file, the soname is the file's text
    QTest::addColumn<QByteArray>("soname");
    QTest::addColumn<int>("damage");
    QTest::addColumn<QString>("declared");
    QTest::addColumn<QString>("version");

    // The soname wins over the declared 9, and missing places are filled with 0 up to four
    // numbers.
    QTest::newRow("64-bit, three numbers") << 64 << QByteArray("libdorvex.so.1.2.3") << int(Intact) << "9" << "1.2.3.0";
    QTest::newRow("32-bit, four numbers") << 32 << QByteArray("libdorvex.so.4.3.2.1") << int(Intact) << "" << "4.3.2.1";
    QTest::newRow("one number") << 64 << QByteArray("libdorvex.so.7") << int(Intact) << "" << "7.0.0.0";
    QTest::newRow("last .so. counts") << 64 << QByteArray("lib.so.x.so.2.1") << int(Intact) << "" << "2.1.0.0";
    // 65535 is the largest number accepted; the row with 65536 below gives no version at all
    // rather than a shortened one.
    QTest::newRow("largest number") << 64 << QByteArray("libd.so.65535.0") << int(Intact) << "" << "65535.0.0.0";
    QTest::newRow("leading zeros") << 64 << QByteArray("libd.so.01.002") << int(Intact) << "" << "1.2.0.0";
    QTest::newRow("unversioned soname, declared") << 64 << QByteArray("libdorvex.so") << int(Intact) << "5.6" << "5.6.0.0";
    QTest::newRow("unversioned soname") << 64 << QByteArray("libdorvex.so") << int(Intact) << "" << "";
    QTest::newRow("five numbers") << 64 << QByteArray("libd.so.1.2.3.4.5") << int(Intact) << "" << "";
    QTest::newRow("number too large") << 64 << QByteArray("libd.so.65536") << int(Intact) << "" << "";
    QTest::newRow("letters") << 64 << QByteArray("libd.so.1.2a") << int(Intact) << "" << "";
    QTest::newRow("empty number") << 64 << QByteArray("libd.so.1..2") << int(Intact) << "" << "";
    QTest::newRow("sign") << 64 << QByteArray("libd.so.+1") << int(Intact) << "" << "";
    // The soname of an ET_EXEC file is not used, so the declared 3 decides.
    QTest::newRow("not a shared object") << 64 << QByteArray("libd.so.1") << int(NotShared) << "3" << "3.0.0.0";
    QTest::newRow("other byte order") << 64 << QByteArray("libd.so.1") << int(OtherByteOrder) << "" << "";
    QTest::newRow("32-bit, other byte order") << 32 << QByteArray("libd.so.1") << int(OtherByteOrder) << "" << "";
    QTest::newRow("sections past the end") << 64 << QByteArray("libd.so.1") << int(SectionsPastEnd) << "" << "";
    QTest::newRow("32-bit, sections past the end") << 32 << QByteArray("libd.so.1") << int(SectionsPastEnd) << "" << "";
    QTest::newRow("bad string table link") << 64 << QByteArray("libd.so.1") << int(BadStringLink) << "" << "";
    QTest::newRow("name past the strings") << 64 << QByteArray("libd.so.1") << int(NameOffsetPastStrings) << "" << "";
    QTest::newRow("name without terminator") << 32 << QByteArray("libd.so.1") << int(NoTerminator) << "" << "";
    // The text looks like a versioned soname, but outside an ELF image it must not count.
    QTest::newRow("not ELF, declared") << 0 << QByteArray("libd.so.1.2") << int(Intact) << "1.2.3.4" << "1.2.3.4";
    QTest::newRow("not ELF") << 0 << QByteArray("libd.so.1.2") << int(Intact) << "" << "";
    // Declared texts follow the same strict form: a fifth number or a blank gives no version.
    QTest::newRow("declared with five numbers") << 0 << QByteArray() << int(Intact) << "1.2.3.4.5" << "";
    QTest::newRow("declared with blanks") << 0 << QByteArray() << int(Intact) << " 1.2" << "";
    QTest::newRow("empty file, declared") << 0 << QByteArray("") << int(Intact) << "2" << "2.0.0.0";
}

void tst_FileVersion::versions()
{
    QFETCH(int, elfClass);
    QFETCH(QByteArray, soname);
    QFETCH(int, damage);
    QFETCH(QString, declared);
    QFETCH(QString, version);

    // For class 0 the bytes are written unchanged, as a file that is not ELF.
    QByteArray bytes = soname;
    if (elfClass == 64)
        bytes = sharedObject<Elf64_Ehdr, Elf64_Shdr, Elf64_Dyn>(ELFCLASS64, soname, Damage(damage));
    else if (elfClass == 32)
        bytes = sharedObject<Elf32_Ehdr, Elf32_Shdr, Elf32_Dyn>(ELFCLASS32, soname, Damage(damage));
    // The row's name becomes the file name, so each row has its own file and a name must not
    // contain a slash.
    const QString path = m_cDir.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".dll");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
    // Closing flushes the buffered bytes, so that the library is read complete.
    file.close();
    QCOMPARE(libraryFileVersion(path, declared), version);
}

void tst_FileVersion::builtLibraries()
{
    QCOMPARE(libraryFileVersion(ZELK_VERSIONED_TESTLIB), QString("1.2.3.0"));
    QCOMPARE(libraryFileVersion(ZELK_VERSIONED_TESTLIB, "9.9"), QString("1.2.3.0"));
    QCOMPARE(libraryFileVersion(ZELK_PLAIN_TESTLIB), QString());
    QCOMPARE(libraryFileVersion(ZELK_PLAIN_TESTLIB, "9.9"), QString("9.9.0.0"));

    // Cut short anywhere, the library reads without harm.
    const QByteArray whole = readAll(ZELK_VERSIONED_TESTLIB);
    // Also fails when the library could not be read, where the loop below would test nothing.
    QVERIFY(whole.size() > 1000);
    const QString path = m_cDir.filePath("cut.dll");
    // Steps grow with the size: each length up to 8, then 10, 12, 14, 16, 19 and so on. The
    // headers at the start are cut closely while a large library still takes few rounds.
    for (int size = 0; size < whole.size(); size += 1 + size / 8) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(whole.left(size));
        file.close();
        const QString version = libraryFileVersion(path);
        // A cut library may still give its version or give none, but not a wrong or partial one;
        // the message names the length that failed.
        QVERIFY2(version.isEmpty() || version == "1.2.3.0", qPrintable(QString::number(size)));
    }

    // No file: no version, even a declared one.
    QCOMPARE(libraryFileVersion(m_cDir.filePath("missing.dll"), "1.2"), QString());
    // A folder counts as no file too.
    QCOMPARE(libraryFileVersion(m_cDir.path(), "1.2"), QString());
}

QTEST_GUILESS_MAIN(tst_FileVersion)
#include "tst_fileversion.moc"
