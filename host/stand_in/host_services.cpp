// The 18 host services the plug-in uses, as entries of the service table.
// Each one logs its call, does what the host does, and returns the host's
// result or the one a test injected. Nothing throws out of a service.
#include <cstdio>
#include <cstring>
#include <exception>

#include "function_word.h"
#include "service_call.h"
#include "service_table.h"

namespace tolvern_host {

// The bodies of the services, one object per call, bound to the active
// stand-in.
struct ServiceBodies {
  using Scope = CallScope;
  HostStandIn& host;

  // Int gets value already holding the natural result, so a slot without an injected result hands
  // that back unchanged; its return flag is not needed here.
  std::int32_t IntResult(ServiceSlot slot, std::int32_t natural) {
    std::int32_t value = natural;
    host.overrides().Int(slot, value);
    return value;
  }

  // Completes the call's record with the result the plug-in gets: the
  // service's own, or the one a test injected.
  std::int32_t Answer(Scope& scope, ServiceSlot slot, std::int32_t natural) {
    // The record takes the result after injection, so the log shows what the plug-in received,
    // even where that differs from what the body did.
    const std::int32_t result = IntResult(slot, natural);
    scope.Result(logged::Int(result));
    return result;
  }

  // Returns the address of a host-owned word, not its value: that of the window DataWindow picks,
  // or the fallback word when there is none. It does not go through the overrides, which this file
  // consults only for integer and real results.
  std::uint32_t* GetWindowData(std::int32_t referenceNumber) {
    Scope scope(host, ServiceSlot::GetWindowData, {logged::Int(referenceNumber)});
    HostWindow* window = host.windows().DataWindow();
    std::uint32_t* word = window != nullptr ? &window->dataWord : host.windows().fallbackDataWord();
    // While the host's own reference number is 0 there is nothing to compare with, so any argument
    // passes. A mismatch is only recorded; the plug-in still gets the word.
    if (host.referenceNumber() != 0 && referenceNumber != host.referenceNumber()) {
      host.faults().RuleBroken("HostGetWindowData with reference number " + std::to_string(referenceNumber) +
                               ", not the one DLLInitPrivate received (" + std::to_string(host.referenceNumber()) +
                               ")");
    }
    scope.Result(logged::Address(host, word, nullptr));
    return word;
  }

  std::int32_t RegisterWindowClass(std::uint32_t value, std::uint32_t kind, std::uint32_t classCode) {
    Scope scope(host, ServiceSlot::RegisterWindowClass,
                {logged::Code(value), logged::Code(kind), logged::Code(classCode)});
    // A wrong kind code is noted as a broken rule, but the class is registered all the same and
    // the natural answer stays 1.
    if (kind != host_abi::kWindowKindCode) {
      host.faults().RuleBroken("HostRegisterWindowClass with a kind code other than 'wind'");
    }
    host.windows().RegisterPluginClass(value, classCode);
    return Answer(scope, ServiceSlot::RegisterWindowClass, 1);
  }

  // Turns the canvas into a kept frame: pixels, own position in degrees, frame index, and as
  // caption the text that DrawText has passed to NoteDrawnText. A null canvas presents nothing,
  // yet the answer is still the world's presentResult.
  std::int32_t PresentCanvas(Canvas* canvas) {
    Scope scope(host, ServiceSlot::PresentCanvas, {logged::Address(host, canvas, "canvas#")});
    if (canvas == nullptr) {
      host.faults().RuleBroken("HostPresentCanvas with a null canvas");
    } else {
      PresentedFrame frame;
      frame.frameIndex = host.world().frameIndex;
      frame.position = DegreesFromHostPosition(host.world().ownPosition.latitude, host.world().ownPosition.longitude);
      frame.caption = host.presented().drawnText();
      // Taken during the call, since the plug-in may draw on the same canvas again for its next
      // frame.
      frame.image = RgbImage::CopyOf(*canvas);
      host.presented().Present(std::move(frame));
      scope.Note("frame " + std::to_string(host.world().frameIndex));
    }
    return Answer(scope, ServiceSlot::PresentCanvas, host.world().presentResult);
  }

  // Loads are counted per name: a first load reads the file and sets the count to 1, a second only
  // raises it to 2, and FreeNamed must then be called twice before the resource goes. A file that
  // cannot be loaded gives 0 and a note in the log, not a broken rule.
  template <typename Resource>
  std::int32_t LoadNamed(ServiceSlot slot, char* name, ResourceShelf<Resource>& shelf, const char* role) {
    auto& loaded = shelf.loaded;
    const std::string service = host_abi::ServiceName(slot);
    Scope scope(host, slot, {logged::Text(host, name, role)});
    std::int32_t result = 0;
    std::int32_t injected = 0;
    // Asked before any work, because an injected 0 must act as a failed load and leave the shelf
    // untouched. An injected value other than 0 still lets the load run and replaces just the
    // number returned.
    bool overridden = host.overrides().Int(slot, injected);
    if (name == nullptr) {
      host.faults().RuleBroken(service + " with a null name");
    } else if (!(overridden && injected == 0)) {
      std::string text = name;
      auto found = loaded.find(text);
      if (found != loaded.end()) {
        // The entry keeps the buffer of the first load, and FreeNamed compares against that one,
        // even when this load came through another address.
        ++found->second.count;
        result = 1;
      } else {
        Resource resource;
        // LoadFile reports failure as text, and an empty string means success. The resource enters
        // the shelf only then, so a failed load leaves no half-filled entry for DrawText or
        // DrawImage to find.
        std::string error = resource.LoadFile(host.resourcesFolder() + "/" + text);
        if (error.empty()) {
          loaded[text] = LoadedResource<Resource>{std::move(resource), name, 1};
          result = 1;
        } else {
          scope.Note(error);
        }
      }
    }
    if (overridden) {
      result = injected;
    }
    // Stores the name's contents beside its address, as the plug-in may reuse the buffer later.
    // Refused and failed calls are listed too, with the result after injection.
    shelf.loads.push_back({name, name != nullptr ? std::string(name) : std::string{}, result});
    scope.Result(logged::Int(result));
    return result;
  }

  // Undoes one load of the name. A null name or one that is not loaded is a broken rule and gives
  // 0; a different buffer holding the right name is also recorded, but the free goes ahead.
  template <typename Resource>
  std::int32_t FreeNamed(ServiceSlot slot, char* name, ResourceShelf<Resource>& shelf, const char* role) {
    auto& loaded = shelf.loaded;
    const std::string service = host_abi::ServiceName(slot);
    Scope scope(host, slot, {logged::Text(host, name, role)});
    std::int32_t result = 0;
    if (name == nullptr) {
      host.faults().RuleBroken(service + " with a null name");
    } else {
      auto found = loaded.find(name);
      if (found == loaded.end()) {
        host.faults().RuleBroken(service + " of \"" + name + "\", which is not loaded");
      } else {
        if (found->second.buffer != name) {
          host.faults().RuleBroken(service + " of \"" + name + "\" through another buffer than the load received");
        }
        // Only the last free removes the resource: from a count of 2, the first call leaves 1 and
        // the second reaches 0 and erases. The iterator is invalid after the erase, so found must
        // not be used below this point.
        if (--found->second.count == 0) {
          loaded.erase(found);
        }
        result = 1;
      }
    }
    // Unlike in LoadNamed, injection comes after the work: an injected 0 tells the plug-in the
    // free failed although the count has already dropped.
    result = IntResult(slot, result);
    shelf.frees.push_back({name, name != nullptr ? std::string(name) : std::string{}, result});
    scope.Result(logged::Int(result));
    return result;
  }

  std::int32_t LoadFont(char* name) {
    return LoadNamed(ServiceSlot::LoadFont, name, host.resources().fonts, "font-name");
  }
  std::int32_t FreeFont(char* name) {
    return FreeNamed(ServiceSlot::FreeFont, name, host.resources().fonts, "font-name");
  }
  std::int32_t LoadImage(char* name) {
    return LoadNamed(ServiceSlot::LoadImage, name, host.resources().images, "image-name");
  }
  std::int32_t FreeImage(char* name) {
    return FreeNamed(ServiceSlot::FreeImage, name, host.resources().images, "image-name");
  }

  // Draws with a font that must be on the shelf under exactly this name. The result is 1 only when
  // the text was drawn; a null argument or an unloaded font records a broken rule and gives 0.
  std::int32_t DrawText(Canvas* canvas, char* fontName, std::int32_t x, std::int32_t y, std::uint32_t colour,
                        char* text) {
    Scope scope(host, ServiceSlot::DrawText,
                {logged::Address(host, canvas, "canvas#"), logged::Text(host, fontName, "font-name"), logged::Int(x),
                 logged::Int(y), logged::Code(colour), logged::Text(host, text, "text")});
    std::int32_t result = 0;
    if (canvas == nullptr || fontName == nullptr || text == nullptr) {
      host.faults().RuleBroken("HostDrawText with a null canvas, font name or text");
    } else {
      auto& fonts = host.resources().fonts.loaded;
      auto found = fonts.find(fontName);
      if (found == fonts.end()) {
        host.faults().RuleBroken(std::string("HostDrawText with font \"") + fontName + "\", which is not loaded");
      } else {
        found->second.resource.Draw(*canvas, x, y, colour, text);
        // Feeds the caption that PresentCanvas stores with its frame, so text refused above never
        // shows up there.
        host.presented().NoteDrawnText(text);
        result = 1;
      }
    }
    return Answer(scope, ServiceSlot::DrawText, result);
  }

  std::int32_t DrawImage(Canvas* canvas, char* imageName, std::int32_t x, std::int32_t y, std::int32_t flags) {
    Scope scope(host, CallKind::Service, 24, "HostDrawImage",
                {logged::Address(host, canvas, "canvas#"), logged::Text(host, imageName, "image-name"), logged::Int(x),
                 logged::Int(y), logged::Int(flags)});
    std::int32_t result = 0;
    if (canvas == nullptr || imageName == nullptr) {
      host.faults().RuleBroken("HostDrawImage with a null canvas or image name");
    } else {
      auto& images = host.resources().images.loaded;
      auto found = images.find(imageName);
      if (found == images.end()) {
        host.faults().RuleBroken(std::string("HostDrawImage with image \"") + imageName + "\", which is not loaded");
      } else {
        // A PBM holds one bit per pixel and no colours, so the colour has to be supplied here.
        found->second.resource.Draw(*canvas, x, y, HostStandIn::kBezelColour);
        result = 1;
      }
    }
    return Answer(scope, ServiceSlot::DrawImage, result);
  }

  // Builds a fresh list from the objects' current positions on each call and stores its first
  // node's address through head. The plug-in returns that address to FreeObjectList.
  std::int32_t GetObjectList(void** head) {
    Scope scope(host, ServiceSlot::GetObjectList, {logged::Address(host, head, "list-head")});
    if (head == nullptr) {
      host.faults().RuleBroken("HostGetObjectList with a null head address");
      // Leaves before HandOut, so no list is created whose address the plug-in could never give
      // back.
      return Answer(scope, ServiceSlot::GetObjectList, 0);
    }
    std::vector<GeoDegrees> positions;
    for (const HostObject& object : host.world().objects) {
      positions.push_back(object.position);
    }
    // The address book goes along so that the nodes can be logged by name; TakeBack gets it too
    // when the list is returned.
    void* first = host.objectLists().HandOut(positions, host.addresses());
    if (first != nullptr) {
      scope.Note("list#" + std::to_string(host.objectLists().newestNumber()) + ": " +
                 std::to_string(host.objectLists().NodeCount(first)) + " nodes");
    } else {
      scope.Note("no objects");
    }
    // Written for an empty world as well: head then receives null and the answer is still 1, so
    // the plug-in must test the pointer, not the result.
    std::memcpy(head, &first, sizeof first);
    return Answer(scope, ServiceSlot::GetObjectList, 1);
  }

  // A null head, which GetObjectList gives for an empty world, is accepted silently. A list that
  // TakeBack refuses is recorded as a broken rule, but the natural answer remains 1.
  std::int32_t FreeObjectList(void* head) {
    Scope scope(host, ServiceSlot::FreeObjectList, {logged::Address(host, head, nullptr)});
    if (head != nullptr) {
      if (!host.objectLists().TakeBack(head, host.addresses())) {
        host.faults().RuleBroken("HostFreeObjectList of a list the host did not hand out (or freed already)");
      }
    }
    return Answer(scope, ServiceSlot::FreeObjectList, 1);
  }

  std::int32_t GetOwnVehicle(void* vehicle) {
    Scope scope(host, ServiceSlot::GetOwnVehicle, {logged::Address(host, vehicle, "vehicle")});
    if (vehicle == nullptr) {
      host.faults().RuleBroken("HostGetOwnVehicle with a null block");
    } else {
      // Fills the caller's block, which must have room for kOwnVehicleBytes, with a fixed pattern.
      // GetVehiclePosition compares against the same pattern to tell whether the block came from
      // here.
      std::memcpy(vehicle, HostStandIn::kOwnVehiclePattern, host_abi::kOwnVehicleBytes);
    }
    return Answer(scope, ServiceSlot::GetOwnVehicle, vehicle != nullptr ? 1 : 0);
  }

  // Gives the own position in host units, arc-seconds. A block without the pattern is recorded,
  // yet the position is still filled in and the result is 1; only a null argument gives 0.
  std::int32_t GetVehiclePosition(void* vehicle, host_abi::OwnPosition* position) {
    Scope scope(host, ServiceSlot::GetVehiclePosition,
                {logged::Address(host, vehicle, "vehicle"), logged::Address(host, position, "position")});
    std::int32_t result = 0;
    if (vehicle == nullptr || position == nullptr) {
      host.faults().RuleBroken("HostGetVehiclePosition with a null block or position");
    } else {
      if (std::memcmp(vehicle, HostStandIn::kOwnVehiclePattern, host_abi::kOwnVehicleBytes) != 0) {
        host.faults().RuleBroken("HostGetVehiclePosition with a vehicle block HostGetOwnVehicle did not fill");
      }
      // A copy, so that putting the marker bytes into extra leaves the world's own position as it
      // was.
      host_abi::OwnPosition filled = host.world().ownPosition;
      static constexpr unsigned char kExtra[8] = {0x45, 0x58, 0x54, 0x52, 0x41, 0x2D, 0x30, 0x38};  // "EXTRA-08"
      std::memcpy(filled.extra, kExtra, sizeof kExtra);
      std::memcpy(position, &filled, sizeof filled);
      result = 1;
      char note[96];
      // Shows arc-seconds, not degrees: 10 degrees west reads as lon 1260000.00. snprintf cuts an
      // overlong text to fit the buffer.
      std::snprintf(note, sizeof note, "lat %.2f lon %.2f", filled.latitude, filled.longitude);
      scope.Note(note);
    }
    return Answer(scope, ServiceSlot::GetVehiclePosition, result);
  }

  std::int32_t IsActive() {
    Scope scope(host, ServiceSlot::IsActive, {});
    return Answer(scope, ServiceSlot::IsActive, host.world().isActiveResult);
  }

  // Makes the window, names its two words for the log, and for a class of the plug-in's own calls
  // the plug-in back before returning. That callback may call services itself, so this service can
  // be interrupted by others, logged one level deeper.
  std::uint32_t CreateWindow(std::uint32_t classCode, std::int32_t a, std::int32_t b, std::int32_t width,
                             std::int32_t height, std::int32_t c) {
    Scope scope(host, ServiceSlot::CreateWindow,
                {logged::Code(classCode), logged::Int(a), logged::Int(b), logged::Int(width), logged::Int(height),
                 logged::Int(c)});
    std::int32_t injected = 0;
    bool overridden = host.overrides().Int(ServiceSlot::CreateWindow, injected);
    std::uint32_t reference = 0;
    // An injected 0 stands for a refused window: nothing is created and no callback runs. With any
    // other injected value both still happen, and only the reference returned is replaced.
    if (!(overridden && injected == 0)) {
      const std::int32_t values[5] = {a, b, width, height, c};
      HostWindow& window = host.windows().Create(classCode, values);
      std::string name = "window#" + std::to_string(window.number);
      // Both regions are added before the callback, which receives the address of dataSlotWord, so
      // that address already has a name when it is logged.
      host.addresses().AddRegion(&window.dataWord, sizeof window.dataWord, name + ".data");
      host.addresses().AddRegion(&window.dataSlotWord, sizeof window.dataSlotWord, name + ".slot");
      reference = window.reference;
      scope.Note(name);
      if (window.pluginClass) {
        // Set just for the length of the callback; it must be cleared afterwards, or later calls
        // would still see this window as being created.
        host.windows().SetCreating(&window);
        host.CallWindowDataCreate(host_abi::kWindowKindCode, classCode, &window.dataSlotWord);
        host.windows().SetCreating(nullptr);
      }
    }
    if (overridden) {
      reference = static_cast<std::uint32_t>(injected);
    }
    scope.Result(logged::Code(reference));
    return reference;
  }

  // An unknown reference or a window no longer open gives 0 and a note, without counting as a
  // broken rule.
  std::int32_t DestroyWindow(std::uint32_t reference) {
    Scope scope(host, ServiceSlot::DestroyWindow, {logged::Code(reference)});
    HostWindow* window = host.windows().Find(reference);
    std::int32_t result = 0;
    if (window != nullptr && window->open) {
      host.CloseWindow(*window);
      result = 1;
    } else {
      scope.Note("no such open window");
    }
    return Answer(scope, ServiceSlot::DestroyWindow, result);
  }

  // Distance in feet between two positions in host units: from the world's distanceFunction if one
  // is set, otherwise by great circle. A null position gives 0 unless a result is injected.
  double Distance(host_abi::OwnPosition* own, void* objectPosition) {
    Scope scope(host, ServiceSlot::Distance,
                {logged::Address(host, own, "position"), logged::Address(host, objectPosition, "addr#")});
    double result = 0.0;
    if (own == nullptr || objectPosition == nullptr) {
      host.faults().RuleBroken("HostDistance with a null position");
    } else {
      host_abi::OwnPosition a{};
      host_abi::OwnPosition b{};
      // Reads just the leading 16 bytes, two doubles for latitude and longitude, so an object's
      // position needs nothing readable after them; the rest of a and b stays zero.
      std::memcpy(&a, own, 16);
      std::memcpy(&b, objectPosition, 16);
      if (host.world().distanceFunction) {
        result = host.world().distanceFunction(a, b);
      } else {
        // GreatCircleFeet wants east-positive degrees: a host longitude of 1260000 becomes
        // -(1296000 - 1260000) / 3600 = -10. A distanceFunction above gets the arc-seconds
        // unconverted.
        result = GreatCircleFeet(DegreesFromHostPosition(a.latitude, a.longitude),
                                 DegreesFromHostPosition(b.latitude, b.longitude));
      }
      // Tells the object lists which position was measured, also when the distance is then
      // replaced by an injected one.
      host.objectLists().NoteDistance(objectPosition);
    }
    host.overrides().Real(ServiceSlot::Distance, result);
    scope.Result(logged::Measured(result));
    return result;
  }

  double FrameTime() {
    Scope scope(host, ServiceSlot::FrameTime, {});
    double result = host.world().frameTime;
    host.overrides().Real(ServiceSlot::FrameTime, result);
    // Logged as Real, not Measured: the value is set or injected rather than computed here, so its
    // exact text does not vary with the maths library.
    scope.Result(logged::Real(result));
    return result;
  }
};

namespace {

// Runs a service body on the active stand-in; a service called with no
// stand-in active, or a body that fails inside the host, yields fallback.
template <typename Result, typename Body>
Result Serve(ServiceSlot slot, Body body) {
  // Fetched outside the try block because both handlers need it for their message.
  const char* service = host_abi::ServiceName(slot);
  // Value-initialised, so the plug-in sees 0, 0.0 or a null pointer depending on the service's
  // result type.
  const Result fallback{};
  HostStandIn* host = HostStandIn::Active();
  if (host == nullptr) {
    std::fprintf(stderr, "tolvern host stand-in: %s called with no host active\n", service);
    return fallback;
  }
  // Nothing may unwind into the plug-in: a failure of the stand-in's own
  // is recorded instead, and the plug-in gets the fallback result.
  try {
    // Whatever the body changed before throwing stays changed; only the result falls back.
    return body(*host);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "tolvern host stand-in: %s failed: %s\n", service, failure.what());
    // StandInFailed is noexcept, so recording the failure cannot itself throw out of the handler
    // into the plug-in.
    host->faults().StandInFailed(service, failure.what());
  } catch (...) {
    std::fprintf(stderr, "tolvern host stand-in: %s failed\n", service);
    host->faults().StandInFailed(service, "an unknown exception");
  }
  return fallback;
}

// The table entries: each has exactly the type, and logs exactly the name,
// that the service list gives its slot.
#define TOLVERN_STAND_IN_SERVICE(Name, SlotNumber, Result, Parameters, Arguments)                                   \
  Result TOLVERN_CALL Host##Name Parameters {                                                                       \
    return Serve<Result>(ServiceSlot::Name, [&](HostStandIn& host) { return ServiceBodies{host}.Name Arguments; }); \
  }
// Expands to one function per listed service. Each needs a ServiceBodies member of the same name
// that accepts the listed arguments, or the build stops here. Capturing the parameters by
// reference is fine, as Serve runs the lambda before the function returns.
TOLVERN_HOST_SERVICES(TOLVERN_STAND_IN_SERVICE)
#undef TOLVERN_STAND_IN_SERVICE

}  // namespace

// Writes only the slots in the service list; every other entry keeps what it held.
void FillWithServices(EntryTable& table) {
// Naming the function type explicitly makes the compiler check each entry against the type
// declared for its slot. FunctionWord asserts 4-byte pointers, so this compiles only for a 32-bit
// target.
#define TOLVERN_INSTALL_SERVICE(Name, SlotNumber, Result, Parameters, Arguments) \
  table[static_cast<std::uint32_t>(ServiceSlot::Name)] = FunctionWord<host_abi::Name##Fn>(&Host##Name);
  TOLVERN_HOST_SERVICES(TOLVERN_INSTALL_SERVICE)
#undef TOLVERN_INSTALL_SERVICE
}

}  // namespace tolvern_host
