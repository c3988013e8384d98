# SPDX-FileCopyrightText: 2026 Quillon Software
# SPDX-License-Identifier: GPL-3.0-or-later
# The key preview test drives real key clicks through Qt's shortcut handling (QTest).
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(player_key_preview PRIVATE Qt6::Test)
