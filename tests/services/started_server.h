#pragma once
// A services server started in the test's process, the test failing with the reason when it
// cannot start.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "server.h"

inline std::unique_ptr<services::ServicesServer> startServer(const services::ServicesConfig& config) {
    std::string error;
    auto server = services::ServicesServer::start(config, error);
    EXPECT_TRUE(server) << error;
    return server;
}
