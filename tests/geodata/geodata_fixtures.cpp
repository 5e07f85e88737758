/*
 * Makes a position from longitude, then latitude, with other fields value-initialized.
 */
#include "geodata_fixtures.h"

host_abi::OwnPosition Corner(double longitude, double latitude) {
  host_abi::OwnPosition corner{};
  corner.latitude = latitude;
  corner.longitude = longitude;
  return corner;
}
