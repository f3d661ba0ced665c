#pragma once
// A certificate hierarchy made with `openssl ca` in a temporary folder:
// Root > Intermediate One > Intermediate Two > Leaf, plus variants for the
// chain, revocation-list and OCSP tests. Each CA keeps its own database, so
// `openssl ca -revoke/-gencrl` and `openssl ocsp -index` work on it.

#include <string>

#include "sign/certificate.hpp"
#include "test_util.hpp"

namespace quill::sign::test {

class CaHierarchy {
 public:
  CaHierarchy() {
    ok_ = have_openssl() && step(R"(
mkca() {
  mkdir -p $1; touch $1/index.txt; echo 1000 > $1/serial; echo 1000 > $1/crlnumber
  cat > $1/ca.cnf <<X
[req]
distinguished_name=dn
[dn]
[ca]
default_ca=CA_default
[CA_default]
dir=$PWD/$1
database=\$dir/index.txt
new_certs_dir=\$dir
serial=\$dir/serial
crlnumber=\$dir/crlnumber
certificate=\$dir/cert.pem
private_key=\$dir/key.pem
default_md=sha256
default_days=3650
default_crl_days=7
policy=pol
unique_subject=no
email_in_dn=no
[pol]
commonName=supplied
organizationName=optional
[v3_ca]
basicConstraints=critical,CA:TRUE
keyUsage=critical,keyCertSign,cRLSign
[v3_ca_pathlen0]
basicConstraints=critical,CA:TRUE,pathlen:0
keyUsage=critical,keyCertSign,cRLSign
[v3_ca_nobc]
keyUsage=critical,keyCertSign,cRLSign
[v3_ca_noku]
basicConstraints=critical,CA:TRUE
keyUsage=critical,digitalSignature
[v3_ca_critical]
basicConstraints=critical,CA:TRUE
keyUsage=critical,keyCertSign,cRLSign
1.2.3.4.5=critical,DER:05:00
[v3_leaf]
basicConstraints=CA:FALSE
keyUsage=digitalSignature,nonRepudiation
extendedKeyUsage=emailProtection
[v3_ocsp]
basicConstraints=CA:FALSE
keyUsage=digitalSignature
extendedKeyUsage=OCSPSigning
[v3_ocsp_noeku]
basicConstraints=CA:FALSE
keyUsage=digitalSignature
X
}
newkey() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out $1; }
root() { # dir subject extensions
  mkca $1; newkey $1/key.pem
  openssl req -x509 -new -key $1/key.pem -subj "$2" -days 9000 -config $1/ca.cnf -extensions $3 -out $1/cert.pem
}
# issue parent name subject extensions [ca-args...]
issue() {
  local parent=$1 name=$2 subj=$3 ext=$4; shift 4
  [ -f $name.key ] || newkey $name.key
  openssl req -new -key $name.key -subj "$subj" -config $parent/ca.cnf -out $name.csr
  openssl ca -batch -notext -config $parent/ca.cnf -extensions $ext -in $name.csr -out $name.pem "$@"
  openssl x509 -in $name.pem -outform DER -out $name.der
}
subca() { # parent dir subject extensions [ca-args...]
  local parent=$1 dir=$2 subj=$3 ext=$4; shift 4
  mkca $dir; issue $parent $dir/cert "$subj" $ext "$@"; cp $dir/cert.key $dir/key.pem
}
root root "/CN=Test Root" v3_ca
openssl x509 -in root/cert.pem -outform DER -out root/cert.der
subca root int1 "/CN=Intermediate One" v3_ca -enddate 20400101000000Z
subca int1 int2 "/CN=Intermediate Two" v3_ca -enddate 20450101000000Z
issue int2 leaf "/CN=Leaf Signer/O=Example Ltd" v3_leaf
issue int2 other "/CN=Other Signer" v3_leaf
# Intermediate Two again, same key and name, without basic constraints or keyCertSign.
cp int2/cert.key int2nobc.key; issue int1 int2nobc "/CN=Intermediate Two" v3_ca_nobc
cp int2/cert.key int2noku.key; issue int1 int2noku "/CN=Intermediate Two" v3_ca_noku
cp int2/cert.key int2crit.key; issue int1 int2crit "/CN=Intermediate Two" v3_ca_critical
# A root that allows no CA below it.
root root0 "/CN=Path Zero Root" v3_ca_pathlen0
openssl x509 -in root0/cert.pem -outform DER -out root0/cert.der
subca root0 int0 "/CN=Path Zero Intermediate" v3_ca
issue int0 leaf0 "/CN=Leaf Under Intermediate" v3_leaf
issue root0 leafdirect "/CN=Leaf Under Root" v3_leaf
# OCSP responders for Intermediate Two.
issue int2 ocsp "/CN=OCSP Responder" v3_ocsp
issue int2 ocspnoeku "/CN=OCSP Responder Without Purpose" v3_ocsp_noeku
issue int2 ocspexpired "/CN=Expired OCSP Responder" v3_ocsp -startdate 20200101000000Z -enddate 20200102000000Z
# Two CAs certifying each other, six times over, and a leaf under the first.
for x in A B; do mkca cross$x; newkey cross$x/key.pem
  openssl req -x509 -new -key cross$x/key.pem -subj "/CN=Cross $x" -days 10 -config cross$x/ca.cnf -extensions v3_ca -out cross$x/cert.pem; done
for i in 1 2 3 4 5 6; do
  cp crossA/key.pem xa$i.key; issue crossB xa$i "/CN=Cross A" v3_ca
  cp crossB/key.pem xb$i.key; issue crossA xb$i "/CN=Cross B" v3_ca
done
issue crossA xleaf "/CN=Cross Leaf" v3_leaf
# Version 1 certificates (no extensions): a root, a leaf under it, and an
# intermediate under it with a leaf of its own.
v1() { # name subject issuer-name
  newkey $1.key; openssl req -new -key $1.key -subj "$2" -config root/ca.cnf -out $1.csr
  if [ "$3" = self ]; then openssl x509 -req -in $1.csr -signkey $1.key -days 3650 -outform DER -out $1.der
  else openssl x509 -req -in $1.csr -CA $3.pem -CAkey $3.key -set_serial 0x$RANDOM -days 3650 -out $1.pem
    openssl x509 -in $1.pem -outform DER -out $1.der; fi
  [ -f $1.pem ] || openssl x509 -in $1.der -inform DER -out $1.pem
}
v1 v1root "/CN=Version One Root" self
v1 v1leaf "/CN=Version One Leaf" v1root
v1 v1int "/CN=Version One Intermediate" v1root
v1 v1leaf2 "/CN=Leaf Under Version One Intermediate" v1int
# An Ed25519 CA with a leaf, a list and an OCSP response of its own.
mkca edca; openssl genpkey -algorithm ED25519 -out edca/key.pem
openssl req -x509 -new -key edca/key.pem -subj "/CN=Ed25519 CA" -days 3650 -config edca/ca.cnf -extensions v3_ca -out edca/cert.pem
openssl x509 -in edca/cert.pem -outform DER -out edca/cert.der
sed -i 's/^default_md=sha256/default_md=default/' edca/ca.cnf
issue edca edleaf "/CN=Ed25519 Leaf" v3_leaf
openssl ca -batch -config edca/ca.cnf -gencrl -out edca.crl.pem
openssl crl -in edca.crl.pem -outform DER -out edca.crl
openssl ocsp -issuer edca/cert.pem -cert edleaf.pem -no_nonce -reqout edreq.der
openssl ocsp -index edca/index.txt -CA edca/cert.pem -rsigner edca/cert.pem -rkey edca/key.pem -ndays 7 -reqin edreq.der -respout edca.ocsp
# Other Signer revoked; the list of Intermediate Two.
openssl ca -batch -config int2/ca.cnf -revoke other.pem
openssl ca -batch -config int2/ca.cnf -gencrl -out int2.crl.pem
openssl crl -in int2.crl.pem -outform DER -out int2.crl
for c in int1 int2; do openssl x509 -in $c/cert.pem -outform DER -out $c/cert.der; done
)");
  }
  bool ok() const { return ok_; }
  const std::filesystem::path& path() const { return dir_.path(); }
  std::vector<std::uint8_t> file(const std::string& name) const { return read_file(dir_.path() / name); }
  Certificate certificate(const std::string& der_name) const {
    auto c = parse_certificate(file(der_name));
    EXPECT_TRUE(c) << der_name << ": " << (c ? "" : c.error().message());
    return c ? *c : Certificate{};
  }
  bool step(const std::string& script) const {
    write_text(dir_.path() / "step.sh", "set -e\n" + script);
    return run(dir_.path(), "bash step.sh >/dev/null").has_value();
  }
  std::optional<std::string> output(const std::string& script) const {
    write_text(dir_.path() / "step.sh", "set -e\n" + script);
    return run(dir_.path(), "bash step.sh");
  }

 private:
  TempDir dir_;
  bool ok_ = false;
};

}  // namespace quill::sign::test
