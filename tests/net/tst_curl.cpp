#include "net/cURL.h"

#include <QtTest>

namespace {
// lScheme|Scheme|HostName|Port|UserName|Password|URLPath|URLExtraInfo
QString parts(const cURL &u)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
        .arg(QString::number(u.lScheme()), u.Scheme(), u.HostName(), QString::number(u.Port()), u.UserName(),
             u.Password(), u.URLPath(), u.URLExtraInfo());
}

const char *const kOld = "https://old:pw@old.example:8443/old?q";
const QString kOldParts = QStringLiteral("4|https|old.example|8443|old|pw|/old|?q");
} // namespace

class TestCurl : public QObject
{
    Q_OBJECT

private slots:
    void getUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("parts");
        const auto row = [](const char *name, const QString &url, bool ok, const QString &parts) {
            QTest::newRow(name) << url << ok << parts;
        };
        row("plain http", "http://www.example.com/dir/file.exe", true,
            "3|http|www.example.com|80|||/dir/file.exe|");
        row("query kept as typed", "http://h/v?x=1&y=a%20b c", true, "3|http|h|80|||/v|?x=1&y=a%20b c");
        row("fragment before question mark", "http://h/p#f?q", true, "3|http|h|80|||/p|#f?q");
        row("https default port", "https://secure.example.org/a", true,
            "4|https|secure.example.org|443|||/a|");
        row("highest port", "https://h:65535/", true, "4|https|h|65535|||/|");
        row("empty port is default", "http://h:/x", true, "3|http|h|80|||/x|");
        row("ftp, escaped credentials", "ftp://an%40na:se%3Acret@ftp.example.com/pub/f.zip", true,
            "1|ftp|ftp.example.com|21|an@na|se:cret|/pub/f.zip|");
        row("empty user, password only", "http://:pw@h/x", true, "3|http|h|80||pw|/x|");
        row("utf-8 escapes", "http://h/a%20b/c%C3%A4.txt", true,
            QString::fromUtf8("3|http|h|80|||/a b/cä.txt|"));
        row("latin-1 escape", "http://h/%E4", true, QString::fromUtf8("3|http|h|80|||/ä|"));
        row("no path", "http://h", true, "3|http|h|80|||/|");
        row("no path but query", "http://h?x", true, "3|http|h|80||||?x");
        row("scheme and slashes only", "http://", true, "3|http||80||||");
        row("scheme as written", "HTTP://Host/X", true, "3|HTTP|Host|80|||/X|");
        row("leading blanks", "  http://h/x", true, "3|http|h|80|||/x|");
        row("backslashes", "http://h\\dir\\f.exe", true, "3|http|h|80|||/dir/f.exe|");
        row("ipv6 host", "http://[::1]:8080/x", true, "3|http|[::1]|8080|||/x|");
        row("file", "file:///C:/tmp/x.txt", true, "5|file||0|||/C:/tmp/x.txt|");
        row("mailto", "mailto:support@example.com", true, "7|mailto||0|||support@example.com|");
        row("unknown scheme", "foo://h/x", true, "-1|foo|h|0|||/x|");
        const QString host255(255, QLatin1Char('h'));
        row("host of 255", "http://" + host255 + "/", true, "3|http|" + host255 + "|80|||/|");
        const QString path1014 = "/" + QString(1014, QLatin1Char('p'));
        row("1023 characters", "http://h" + path1014, true, "3|http|h|80|||" + path1014 + "|");

        // Refused before cracking: the earlier parts stay.
        row("no scheme", "www.example.com/x", false, kOldParts);
        row("1024 characters", "http://h/" + QString(1015, QLatin1Char('a')), false, kOldParts);
        row("too long after encoding", "http://h/" + QString(400, QLatin1Char(' ')) + "x", false, kOldParts);
        // A part that does not fit: the parts are what the cracker had written until then.
        row("port above 65535", "http://h.example:65536/p", false, "3|http|h.example|0||||");
        row("host of 256", "http://u@" + QString(256, QLatin1Char('h')) + "/", false, "3|http||0|u|||");
        row("no host", "http:relative/path", false, "3|http||0||||");
        row("scheme of 32", QString(32, QLatin1Char('s')) + "://h/", false, "-1|||0||||");
        row("user of 128", "ftp://" + QString(128, QLatin1Char('u')) + "@h/", false, "1|ftp||0||||");
    }

    void getUrl()
    {
        QFETCH(QString, url);
        cURL u;
        QVERIFY(u.GetURL(QString::fromLatin1(kOld)));
        QTEST(u.GetURL(url), "ok");
        QTEST(parts(u), "parts");
    }

    void canonicalize_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("canonical");
        const auto row = [](const char *name, const QString &url, bool ok, const QString &canonical) {
            QTest::newRow(name) << url << ok << canonical;
        };
        row("unsafe characters", "http://h/a b<a>|{b}", true, "http://h/a%20b%3Ca%3E%7C%7Bb%7D");
        row("existing escape kept", "http://h/a%2Fb", true, "http://h/a%2Fb");
        row("lone percent", "http://h/a%zz", true, "http://h/a%25zz");
        row("non-ascii as utf-8", QString::fromUtf8("http://h/ä"), true, "http://h/%C3%A4");
        row("after question mark untouched", "http://h/p?a b<>", true, "http://h/p?a b<>");
        row("trailing blanks dropped", "http://h/x   ", true, "http://h/x");
        row("trailing blanks after ? kept", "http://h/x?y  ", true, "http://h/x?y  ");
        row("empty path", "http://h", true, "http://h/");
        row("dot segments", "http://h/a/b/../c/./d", true, "http://h/a/c/d");
        row("dot dot above root", "http://h/../a/..", true, "http://h/");
        row("double slash kept", "http://h/a//b", true, "http://h/a//b");
        row("scheme needs a letter first", "1http://h/", false, "unchanged");
        row("colon only", ":x", false, "unchanged");
    }

    void canonicalize()
    {
        QFETCH(QString, url);
        QString result = QStringLiteral("unchanged");
        QTEST(cURL::canonicalize(url, result), "ok");
        QTEST(result, "canonical");
    }
};

QTEST_GUILESS_MAIN(TestCurl)
#include "tst_curl.moc"
