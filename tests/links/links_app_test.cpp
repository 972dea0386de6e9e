// The live links on the application object: buttons reach their handlers and the tick captures
// into the loaded split.
#include "links/links_app.h"

#include <gtest/gtest.h>

#include "analysis/analysis_state.h"
#include "app/app.h"
#include "app/channels.h"
#include "links/links_state.h"
#include "links/serial_link_state.h"
#include "links/serial_port.h"
#include "platform/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

namespace trevant {
namespace {

// Dialogs and the temporary folder are declared before app, so they are built before the
// application object and destroyed after it.
struct LinksAppFixture : ::testing::Test {
  platform::ScriptedDialogs dialogs;
  test::TempDir dir;
  std::unique_ptr<App> app = test::make_test_app(dialogs, dir.path() / "links");
};

// No device port is assigned, so both the send button and one listen pass put "Port not opened" in
// their boxes.
TEST_F(LinksAppFixture, WithoutADevicePortTheButtonsSaySo) {
  app->serial.serial_send.click();
  EXPECT_EQ(app->serial.textBox5.text(), "Port not opened");
  call_serial_listen_routine(*app);
  EXPECT_EQ(app->serial.serial_received_realtime.text(), "Port not opened");
}

TEST_F(LinksAppFixture, TickCapturesIntoTheSplitAndStoresTheOffsets) {
  ScriptedSerialPort port;
  app->serial.port = &port;
  app->serial.serial_init_button_realtime.click();
  ASSERT_EQ(app->serial.serial_received_realtime.text(), "Port opened");
  // A split of 4 events with every channel zeroed, the same size as the realtime buffer, gives the
  // captured frame somewhere to land.
  app->store.target_events = 4;
  app->store.graph_data = ZeroedArray<std::int32_t>(static_cast<std::size_t>(kNumberOfChannels) * 4);
  app->serial.realtime_set_events_buffer_tb_val = 4;
  app->serial.serial_live_magcorx_tb.set_text("12");
  app->links.realtime_calibration_running = true;
  // One frame ended by CR LF. The checks below expect it to become temperature 300 at event 0 and
  // to advance the capture index to 1.
  port.feed("3" + std::string(24, '0') + "\r\n");
  call_serial_listen_routine(*app);
  EXPECT_EQ(app->links.realtime_calibration_index, 1);
  EXPECT_EQ(app->store.at(CH_TEMPERATURE, 0), 300);
  // The tick also copies the "12" typed in the live magnetometer box into the analysis offset.
  EXPECT_EQ(app->analysis.magxoff, 12);
}

}  // namespace
}  // namespace trevant
