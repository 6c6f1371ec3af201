#pragma once
// Which copy of a cloud document stays when the server's copy arrives: the device's or the
// server's. Each document carries a revision: an upload sends one more than the revision its
// value descends from, with this install's mark. So
//  - a server copy of a later revision than the device's was written by someone else (another
//    install on the same account, a restored data dir): it wins, even over unsent local changes;
//  - a server copy of the device's revision or an earlier one is what the device already holds
//    or older: unsent local progress is kept and uploaded, never replaced;
//  - a server copy one revision on, with our own mark, is our own upload whose answer never came
//    (the server or the game died first): the device's copy still descends from it.
// A device without a copy (a new install) takes the server's; a server without one is sent the
// device's.
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

struct DeviceCopy {
  nlohmann::ordered_json value;
  std::int64_t revision = 0;  // the server revision the value descends from
  bool pending = false;       // changed since that revision, not yet uploaded
};

struct ServerCopy {
  nlohmann::ordered_json value;
  std::int64_t revision = 0;  // 0: written by a build that kept no revisions
  std::string writer;         // the mark of the install that uploaded it
};

struct CopyChoice {
  bool server = false;        // keep the server's copy (else the device's)
  std::int64_t revision = 0;  // the revision the kept copy descends from
  bool pending = false;       // the kept copy must be uploaded
  bool conflict = false;      // the server's copy replaced unsent local changes
};

// Either copy may be absent (null); with both absent nothing is kept (server false, revision 0).
CopyChoice ChooseCopy(const DeviceCopy* device, const ServerCopy* server, std::string_view me);

// Two document values are the same document, whatever the order of their members (a server may
// send them back re-serialised).
bool SameDocument(const nlohmann::ordered_json& a, const nlohmann::ordered_json& b);
