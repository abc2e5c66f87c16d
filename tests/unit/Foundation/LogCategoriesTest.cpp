// Every component logs under the application's identifier and its own name
// ("com.bramblewick.pelu.<component>"), so that one QT_LOGGING_RULES entry
// reaches all of Pelu and nothing else.
#include "Models/ClipRecord.h"
#include "Storage/Files/ImageFileStorage.h"
#include "Utils/TraceMarks.h"
#include "Views/Detail/ClipRecordDetailImageLoader.h"
#include "unit/Shell/ShellTestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(LogCategories, EveryComponentLogsUnderTheApplicationsIdentifier) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QByteArray png;
    {
        // Builds a small but real PNG in memory, so the storage is handed data that decodes as an
        // image.
        QBuffer buffer(&png);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(&buffer, "PNG"));
    }
    struct Case {
        const char* component;
        // Makes the component write at least one log line.
        std::function<void()> logSomething;
    };
    const Case cases[] = {
        {"image file storage",
         [&] { ImageFileStorage(folder.path()).saveImageData(png, QUuid::createUuid(), QStringLiteral("png")); }},
        {"detail image loader", [] { ClipRecordDetailImageLoader::fullResolutionImage(ClipRecord()); }},
        {"performance marks", [] { TraceMarks::traceMarker().emitEvent("Log Category Check"); }},
    };
    // The performance marks are quiet unless asked for by their category.
    QLoggingCategory::setFilterRules(QStringLiteral("com.bramblewick.pelu.main-window-performance.debug=true"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        // A new capture for each case, so the lines examined below come from this component alone.
        LogCapture log;
        c.logSomething();
        // Without any line the loop below would check nothing and the case would pass.
        ASSERT_FALSE(log.lines().isEmpty());
        for (const LogCapture::Line& line : log.lines()) {
            // The dot at the end belongs to the check: it rejects an identifier that merely begins
            // alike, such as "com.bramblewick.pelux".
            EXPECT_TRUE(line.category.startsWith(QStringLiteral("com.bramblewick.pelu.")))
                << line.category.toStdString() << ": " << line.message.toStdString();
        }
    }
    // Filter rules hold for the whole process, so the one set above is withdrawn for later tests.
    QLoggingCategory::setFilterRules(QString());
}

}  // namespace
