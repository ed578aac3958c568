// A server that stops answering does not hold the conversion forever: a request that receives nothing
// for the transfer timeout is abandoned, and the conversion fails with the reason.
#include "model/acquisition.h"
#include "model/enumerations.h"
#include "readers/waters/protobuf/waters_protobuf_converter.h"
#include "support/log_capture.h"
#include "unifi/unifi_test_server.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QTemporaryDir>

namespace {

TEST(UnifiTransferTimeout, SilentServerEndsTheConversion)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const unifitest::Server server(
        dir.path(), QJsonObject{{"mse", QJsonObject{{"low", unifitest::lowEnergyRun(3)}}},
                                {"faults", QJsonArray{QJsonObject{{"request", "count"}, {"stall", true}}}}});
    orvo::WatersMSeProtobufConverter converter;
    converter.setTransferTimeout(300);
    nolda::Acquisition acquisition;
    testsupport::LogCapture log;
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_FALSE(converter.convert("token", "sr-1", "sample", server.baseUrl(), QString(), acquisition, false,
                                   nolda::Solution::Sample, nolda::Mode::MSE, 0.0, 0.0));
    EXPECT_LT(elapsed.elapsed(), 30000);
    const QStringList errors = log.at(kelt::log::ERROR);
    ASSERT_EQ(errors.size(), 2) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors[0].startsWith("Network error: 5 - ")) << errors[0].toStdString();
    EXPECT_EQ(errors[1], "Unable to count the spectra of sample result 'sr-1' at " + server.baseUrl());
}

}  // namespace
