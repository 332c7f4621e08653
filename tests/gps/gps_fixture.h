#pragma once
// The program's windows with the GPS window, its settings in a folder of the
// test's own, and what the GPS tests check the rover matrix against.
#include "calculator/yuqbd2.h"
#include "fakegpsd.h"
#include "geo/geodesy.h"
#include "geo/locator.h"
#include "gps/gpsform.h"
#include "platform/numtext.h"
#include "platform/stringgrid.h"
#include "support/forms_fixture.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <functional>
#include <memory>

class GpsFormsTest : public FormsTest {
protected:
    void SetUp() override
    {
        FormsTest::SetUp();
        ASSERT_TRUE(config_.isValid());
        for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, config_.path());
    }

    // Runs the event loop until `done` holds or `seconds` pass.
    static bool WaitUntil(const std::function<bool()>& done, int seconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            QTest::qWait(20);
        }
        return true;
    }

    static QString Cell(int c, int r) { return Form1->StringGrid1->Cells(c, r); }
    static QString Status() { return GpsForm->Label3->text(); }

    // The text of a rover cell from one locator to another, in miles, made
    // here from the computation core and the result formats: the centres of
    // both sub-squares, through the coordinate texts the calculator writes.
    static QString PairText(const QString& from, const QString& to)
    {
        const auto point = [](const QString& grid) {
            const geo::GridPoint p = geo::GridToLatLon(geo::CheckGrid(grid.toStdString()).locator);
            return std::pair<double, double>{platform::StrToFloat(platform::FloatToGeneral(p.latitude)),
                                             platform::StrToFloat(platform::FloatToGeneral(-p.westLongitude))};
        };
        const auto [lat1, lon1] = point(from);
        const auto [lat2, lon2] = point(to);
        const geo::Bearing r = geo::BearingDistance(lat1, lon1, lat2, lon2);
        return platform::FloatToFixed(r.distanceKm * 0.6214, 1) + QStringLiteral(" miles  ") +
               platform::FloatToFixed(r.azimuth, 1) + QStringLiteral("°");
    }

    // Row r of the 7 x 7 block.
    static QStringList Row(int r)
    {
        QStringList cells;
        for (int c = 1; c <= 7; ++c)
            cells << Cell(c, r);
        return cells;
    }

    // What row 1 should hold for FROM `from` against the header row as it stands.
    static QStringList ExpectedFirstRow(const QString& from)
    {
        QStringList cells;
        for (int c = 1; c <= 7; ++c)
            cells << (Cell(c, 0) == from ? QStringLiteral("0") : PairText(from, Cell(c, 0)));
        return cells;
    }

private:
    QTemporaryDir config_;
};

// The windows with a gpsd of the test's own (gpsfake on a free loopback
// port), the home station EM13NA in bd.cfg and the GPS window's address
// pointed at it; skipped where gpsfake is missing. Stopped after each test.
class GpsdFormsTest : public GpsFormsTest {
protected:
    void SetUp() override
    {
        const QString missing = testgps::FakeGpsd::Missing();
        if (!missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        GpsFormsTest::SetUp();
        ASSERT_TRUE(work_.isValid());
        fake_ = std::make_unique<testgps::FakeGpsd>(work_.path());
        WriteFile("bd.cfg", kHomeConfig);
        Start();
        gps::SaveAddress({QStringLiteral("127.0.0.1"), fake_->Port()});
    }
    void TearDown() override
    {
        if (fake_)
            fake_->Stop();
        GpsFormsTest::TearDown();
    }

    QTemporaryDir work_;
    std::unique_ptr<testgps::FakeGpsd> fake_;
};
