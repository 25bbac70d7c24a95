#include "net/cURL.h"

#include <QTest>

class TestCurl : public QObject
{
    Q_OBJECT

private slots:
    void getUrl_data();
    void getUrl();
    void canonicalize_data();
    void canonicalize();
    void failedCanonicalisationKeepsParts();
    void failedCrackOverwritesParts();
    void freshObjectIsEmpty();
};

void TestCurl::getUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("lScheme");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("extra");

    const QString a = QString(); // absent part
    QTest::newRow("plain http") << "http://www.example.com/dir/file.exe" << true << 3 << "http"
                                << "www.example.com" << 80 << a << a << "/dir/file.exe" << a;
    QTest::newRow("query") << "http://h.example/v/version.txt?x=1&y=2" << true << 3 << "http"
                           << "h.example" << 80 << a << a << "/v/version.txt"
                           << "?x=1&y=2";
    QTest::newRow("fragment") << "http://h/p.html#part" << true << 3 << "http"
                              << "h" << 80 << a << a << "/p.html"
                              << "#part";
    QTest::newRow("query and fragment") << "http://h/p?q=1#f" << true << 3 << "http"
                                        << "h" << 80 << a << a << "/p"
                                        << "?q=1#f";
    QTest::newRow("fragment before question mark") << "http://h/p#f?q" << true << 3 << "http"
                                                   << "h" << 80 << a << a << "/p"
                                                   << "#f?q";
    QTest::newRow("extra info kept as typed") << "http://h/p?a%20b c" << true << 3 << "http"
                                              << "h" << 80 << a << a << "/p"
                                              << "?a%20b c";
    QTest::newRow("https default port") << "https://secure.example.org/a" << true << 4 << "https"
                                        << "secure.example.org" << 443 << a << a << "/a" << a;
    QTest::newRow("port above 32767") << "http://127.0.0.1:40000/x" << true << 3 << "http"
                                      << "127.0.0.1" << 40000 << a << a << "/x" << a;
    QTest::newRow("highest port") << "https://h:65535/" << true << 4 << "https"
                                  << "h" << 65535 << a << a << "/" << a;
    QTest::newRow("empty port is default") << "http://h:/x" << true << 3 << "http"
                                           << "h" << 80 << a << a << "/x" << a;
    QTest::newRow("ftp with credentials")
        << "ftp://anna:secret@ftp.example.com/pub/file.zip" << true << 1 << "ftp"
        << "ftp.example.com" << 21 << "anna"
        << "secret"
        << "/pub/file.zip" << a;
    QTest::newRow("escaped credentials") << "http://us%40er:p%3Aw@h/" << true << 3 << "http"
                                         << "h" << 80 << "us@er"
                                         << "p:w"
                                         << "/" << a;
    QTest::newRow("path escapes decoded") << "http://h/a%20b/c%C3%A4.txt" << true << 3 << "http"
                                          << "h" << 80 << a << a << QString::fromUtf8("/a b/cä.txt") << a;
    QTest::newRow("latin-1 escape") << "http://h/%E4" << true << 3 << "http"
                                    << "h" << 80 << a << a << QString::fromUtf8("/ä") << a;
    QTest::newRow("blank in path") << "http://h/a b.txt" << true << 3 << "http"
                                   << "h" << 80 << a << a << "/a b.txt" << a;
    QTest::newRow("dot segments") << "http://h/a/b/../c/./d" << true << 3 << "http"
                                  << "h" << 80 << a << a << "/a/c/d" << a;
    QTest::newRow("no path") << "http://h" << true << 3 << "http"
                             << "h" << 80 << a << a << "/" << a;
    QTest::newRow("no path but query") << "http://h?x" << true << 3 << "http"
                                       << "h" << 80 << a << a << "/"
                                       << "?x";
    QTest::newRow("scheme as written") << "HTTP://Host/X" << true << 3 << "HTTP"
                                       << "Host" << 80 << a << a << "/X" << a;
    QTest::newRow("leading blanks") << "  http://h/x" << true << 3 << "http"
                                    << "h" << 80 << a << a << "/x" << a;
    QTest::newRow("backslashes") << "http://h\\dir\\f.exe" << true << 3 << "http"
                                 << "h" << 80 << a << a << "/dir/f.exe" << a;
    QTest::newRow("ipv6 host") << "http://[::1]:8080/x" << true << 3 << "http"
                               << "[::1]" << 8080 << a << a << "/x" << a;
    QTest::newRow("gopher") << "gopher://g.example/1" << true << 2 << "gopher"
                            << "g.example" << 70 << a << a << "/1" << a;
    QTest::newRow("file") << "file:///C:/tmp/x.txt" << true << 5 << "file" << a << 0 << a << a
                          << "/C:/tmp/x.txt" << a;
    QTest::newRow("mailto") << "mailto:support@example.com" << true << 7 << "mailto" << a << 0 << a << a
                            << "support@example.com" << a;
    QTest::newRow("unknown scheme") << "foo://h/x" << true << -1 << "foo"
                                    << "h" << 0 << a << a << "/x" << a;

    const QString host255(255, QLatin1Char('h'));
    QTest::newRow("host of 255") << "http://" + host255 + "/" << true << 3 << "http" << host255 << 80 << a
                                 << a << "/" << a;

    const QString path = "/" + QString(1014, QLatin1Char('p'));
    QTest::newRow("1023 characters") << "http://h" + path << true << 3 << "http"
                                     << "h" << 80 << a << a << path << a;

    // Failures: the parts are then those of a fresh object (see the overwrite test for
    // what a failure after an earlier success leaves).
    const auto fails = [&](const char *name, const QString &url) {
        QTest::newRow(name) << url << false << 0 << a << a << 0 << a << a << a << a;
    };
    fails("no scheme", "www.example.com/x");
    fails("empty", "");
    fails("1024 characters", "http://h/" + QString(1015, QLatin1Char('a')));
    fails("too long after encoding", "http://h/" + QString(400, QLatin1Char(' ')) + "x");
}

void TestCurl::getUrl()
{
    QFETCH(QString, url);
    QFETCH(bool, ok);
    QFETCH(int, lScheme);
    QFETCH(QString, scheme);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, path);
    QFETCH(QString, extra);

    cURL u;
    QCOMPARE(u.GetURL(url), ok);
    QCOMPARE(u.lScheme(), lScheme);
    QCOMPARE(u.Scheme(), scheme);
    QCOMPARE(u.HostName(), host);
    QCOMPARE(u.Port(), port);
    QCOMPARE(u.UserName(), user);
    QCOMPARE(u.Password(), password);
    QCOMPARE(u.URLPath(), path);
    QCOMPARE(u.URLExtraInfo(), extra);
}

void TestCurl::canonicalize_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("canonical");

    QTest::newRow("blank encoded") << "http://h/a b" << true << "http://h/a%20b";
    QTest::newRow("existing escape kept") << "http://h/a%2Fb" << true << "http://h/a%2Fb";
    QTest::newRow("lone percent") << "http://h/a%zz" << true << "http://h/a%25zz";
    QTest::newRow("non-ascii as utf-8") << QString::fromUtf8("http://h/ä") << true << "http://h/%C3%A4";
    QTest::newRow("unsafe characters") << "http://h/<a>|{b}" << true << "http://h/%3Ca%3E%7C%7Bb%7D";
    QTest::newRow("after question mark untouched") << "http://h/p?a b<>" << true << "http://h/p?a b<>";
    QTest::newRow("trailing blanks dropped") << "http://h/x   " << true << "http://h/x";
    QTest::newRow("trailing blanks after ? kept") << "http://h/x?y  " << true << "http://h/x?y  ";
    QTest::newRow("empty path") << "http://h" << true << "http://h/";
    QTest::newRow("dot dot above root") << "http://h/../a/.." << true << "http://h/";
    QTest::newRow("double slash kept") << "http://h/a//b" << true << "http://h/a//b";
    QTest::newRow("scheme needs a letter first") << "1http://h/" << false << QString();
    QTest::newRow("colon only") << ":x" << false << QString();
}

void TestCurl::canonicalize()
{
    QFETCH(QString, url);
    QFETCH(bool, ok);
    QFETCH(QString, canonical);

    QString result = QStringLiteral("unchanged");
    QCOMPARE(cURL::canonicalize(url, result), ok);
    QCOMPARE(result, ok ? canonical : QStringLiteral("unchanged"));
}

void TestCurl::failedCanonicalisationKeepsParts()
{
    cURL u;
    QVERIFY(u.GetURL(QStringLiteral("https://anna:pw@h.example:8443/a/b?c#d")));
    QVERIFY(!u.GetURL(QString(2000, QLatin1Char('x'))));
    QVERIFY(!u.GetURL(QStringLiteral("http://h/") + QString(1100, QLatin1Char('y'))));
    QCOMPARE(u.lScheme(), 4);
    QCOMPARE(u.Scheme(), QStringLiteral("https"));
    QCOMPARE(u.HostName(), QStringLiteral("h.example"));
    QCOMPARE(u.Port(), 8443);
    QCOMPARE(u.UserName(), QStringLiteral("anna"));
    QCOMPARE(u.Password(), QStringLiteral("pw"));
    QCOMPARE(u.URLPath(), QStringLiteral("/a/b"));
    QCOMPARE(u.URLExtraInfo(), QStringLiteral("?c#d"));
}

void TestCurl::failedCrackOverwritesParts()
{
    struct Case
    {
        QString url;
        int lScheme;
        QString host;
        QString user;
    };
    const Case cases[] = {
        // The port does not fit: scheme and host were split before it.
        {QStringLiteral("http://h.example:65536/p"), 3, QStringLiteral("h.example"), QString()},
        {QStringLiteral("http://h.example:8o/p"), 3, QStringLiteral("h.example"), QString()},
        // The host does not fit its buffer.
        {QStringLiteral("http://u@") + QString(256, QLatin1Char('h')) + QStringLiteral("/"), 3, QString(),
         QStringLiteral("u")},
        // No host where one is needed.
        {QStringLiteral("http:relative/path"), 3, QString(), QString()},
        // The scheme itself does not fit.
        {QString(32, QLatin1Char('s')) + QStringLiteral("://h/"), -1, QString(), QString()},
        {QStringLiteral("ftp://") + QString(128, QLatin1Char('u')) + QStringLiteral("@h/"), 1, QString(),
         QString()},
    };
    for (const Case &c : cases) {
        cURL u;
        QVERIFY(u.GetURL(QStringLiteral("https://old:pw@old.example:8443/old?q")));
        QVERIFY2(!u.GetURL(c.url), qPrintable(c.url));
        QCOMPARE(u.lScheme(), c.lScheme);
        QCOMPARE(u.HostName(), c.host);
        QCOMPARE(u.UserName(), c.user);
        QCOMPARE(u.Password(), QString());
        QCOMPARE(u.Port(), 0);
        QCOMPARE(u.URLPath(), QString());
        QCOMPARE(u.URLExtraInfo(), QString());
    }
}

void TestCurl::freshObjectIsEmpty()
{
    const cURL u;
    QCOMPARE(u.lScheme(), 0);
    QCOMPARE(u.Port(), 0);
    QVERIFY(u.Scheme().isEmpty() && u.HostName().isEmpty() && u.URLPath().isEmpty());
}

QTEST_GUILESS_MAIN(TestCurl)
#include "tst_curl.moc"
