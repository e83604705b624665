#!/usr/bin/env bash
# Mail servers for the provider tests, on 127.0.0.1 only:
# - Dovecot IMAP over implicit TLS with special-use Trash and Junk mailboxes,
# - a second Dovecot without any special-use mailbox,
# - an SMTP server over implicit TLS with AUTH (aiosmtpd) that files every
#   message it receives into a folder,
# - STARTTLS listeners of the first Dovecot and of the SMTP server, which
#   accept nothing but STARTTLS before TLS,
# - an HTTPS server with mail autoconfig documents (autoconfig_server.py),
# - when run as root, a DNS server (dnsmasq) on 127.0.53.N port 53 (the only
#   port a resolver can be pointed at) with SRV and MX records of test domains.
# A throw-away CA signs the servers' certificate (valid for 127.0.0.1 only);
# the tests trust it through SSL_CERT_FILE (the system bundle plus that CA).
set -euo pipefail
action=$1 state=$2
here=$(cd "$(dirname "$0")" && pwd)
root="$state/mail"

free_port() {
  /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

wait_for_port() {
  local port=$1 name=$2
  for _ in $(seq 1 100); do
    if /usr/bin/python3 -c "import socket,sys; socket.create_connection(('127.0.0.1',$port),0.2)" 2>/dev/null; then
      return 0
    fi
    sleep 0.1
  done
  echo "mail-servers: $name did not come up on port $port" >&2
  return 1
}

make_certificates() {
  local dir=$root/tls
  mkdir -p "$dir"
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Fenro test CA" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
    -keyout "$dir/ca.key" -out "$dir/ca.pem" 2>/dev/null
  openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout "$dir/server.key" -out "$dir/server.csr" 2>/dev/null
  printf 'subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' >"$dir/server.ext"
  openssl x509 -req -in "$dir/server.csr" -CA "$dir/ca.pem" -CAkey "$dir/ca.key" -CAcreateserial -days 2 \
    -extfile "$dir/server.ext" -out "$dir/server.pem" 2>/dev/null
  cat /etc/ssl/certs/ca-certificates.crt "$dir/ca.pem" >"$dir/bundle.pem"
  chmod 644 "$dir"/*.pem "$dir/server.key"
}

# Dovecot refuses to serve mail as root; as root the mailboxes belong to its
# own system user, otherwise to the user running the tests.
mail_owner() {
  if [ "$(id -u)" -eq 0 ]; then echo dovecot; else id -un; fi
}

write_dovecot_config() {
  local name=$1 port=$2 special_use=$3 starttls_port=${4:-0}
  local dir=$root/$name owner
  owner=$(mail_owner)
  mkdir -p "$dir/run" "$dir/home"
  local users=""
  if [ "$(id -u)" -ne 0 ]; then
    users="default_internal_user = $owner
default_internal_group = $(id -gn)
default_login_user = $owner"
  fi
  local mailboxes=""
  if [ "$special_use" = yes ]; then
    mailboxes="  mailbox Trash {
    special_use = \\Trash
    auto = create
  }
  mailbox Junk {
    special_use = \\Junk
    auto = create
  }
  mailbox Sent {
    special_use = \\Sent
    auto = create
  }
  mailbox Archive {
    special_use = \\Archive
    auto = create
  }"
  fi
  cat >"$dir/dovecot.conf" <<CONF
protocols = imap
listen = 127.0.0.1
base_dir = $dir/run
state_dir = $dir/run
instance_name = fenro-test-$name
log_path = $dir/dovecot.log
$users
first_valid_uid = 1
ssl = required
ssl_cert = <$root/tls/server.pem
ssl_key = <$root/tls/server.key
ssl_dh = </usr/share/dovecot/dh.pem
auth_mechanisms = plain login
# Any user name logs in with the one password, so that each test works in a
# mailbox of its own.
passdb {
  driver = static
  args = password=$password
}
userdb {
  driver = static
  args = uid=$(id -u "$owner") gid=$(id -g "$owner") home=$dir/home/%u
}
mail_location = maildir:~/Maildir
namespace inbox {
  inbox = yes
  separator = /
$mailboxes
}
service imap-login {
  chroot =
  inet_listener imap {
    address = 127.0.0.1
    port = $starttls_port
  }
  inet_listener imaps {
    address = 127.0.0.1
    port = $port
    ssl = yes
  }
}
service anvil {
  chroot =
}
service stats {
  inet_listener http {
    port = 0
  }
}
CONF
  chown -R "$owner" "$dir/home"
}

start_dovecot() {
  local name=$1 port=$2
  /usr/sbin/dovecot -c "$root/$name/dovecot.conf"
  wait_for_port "$port" "dovecot ($name)"
}

start_smtp() {
  local port=$1 starttls_port=$2
  mkdir -p "$root/smtp/received"
  FENRO_SMTP_USER=$user FENRO_SMTP_PASSWORD=$password \
    /usr/bin/python3 "$here/smtp_sink.py" --port "$port" --cert "$root/tls/server.pem" --key "$root/tls/server.key" \
    --folder "$root/smtp/received" --starttls-port "$starttls_port" >"$root/smtp/smtp.log" 2>&1 &
  echo $! >"$root/smtp/smtp.pid"
  wait_for_port "$port" smtp
  wait_for_port "$starttls_port" "smtp (STARTTLS)"
}

start_autoconfig() {
  local port=$1 imap_port=$2 smtp_port=$3
  mkdir -p "$root/autoconfig"
  /usr/bin/python3 "$here/autoconfig_server.py" --port "$port" --cert "$root/tls/server.pem" \
    --key "$root/tls/server.key" --imap-port "$imap_port" --smtp-port "$smtp_port" \
    >"$root/autoconfig/server.log" 2>&1 &
  echo $! >"$root/autoconfig/server.pid"
  wait_for_port "$port" autoconfig
}

# Records of the discovery tests' domains:
# - srv.fenro.test: SRV records for IMAP and submission with STARTTLS, and
#   an autoconfig document too (SRV must win),
# - imaps.fenro.test: both _imaps and _imap (implicit TLS must win),
# - google.fenro.test and guess.fenro.test: MX records only,
# - nothing.fenro.test: no record at all.
start_dns() {
  local address=$1 imap_port=$2 starttls_port=$3 smtp_starttls_port=$4 smtp_port=$5
  mkdir -p "$root/dns"
  /usr/sbin/dnsmasq --keep-in-foreground --no-resolv --no-hosts --no-poll --bind-interfaces \
    --listen-address="$address" --port=53 --user=root --pid-file="$root/dns/dnsmasq.pid" \
    --log-facility="$root/dns/dnsmasq.log" \
    --srv-host="_imap._tcp.srv.fenro.test,127.0.0.1,$starttls_port,0,0" \
    --srv-host="_submission._tcp.srv.fenro.test,127.0.0.1,$smtp_starttls_port,0,0" \
    --srv-host="_imap._tcp.imaps.fenro.test,127.0.0.1,$starttls_port,0,0" \
    --srv-host="_imaps._tcp.imaps.fenro.test,127.0.0.1,$imap_port,10,0" \
    --srv-host="_imaps._tcp.imaps.fenro.test,localhost,$imap_port,20,0" \
    --srv-host="_submissions._tcp.imaps.fenro.test,127.0.0.1,$smtp_port,0,0" \
    --mx-host="google.fenro.test,aspmx.l.google.com,10" \
    --mx-host="guess.fenro.test,mx2.mail.example.net,20" \
    --mx-host="guess.fenro.test,mx1.mail.example.org,10" \
    >"$root/dns/stdout.log" 2>&1 &
  for _ in $(seq 1 50); do
    [ -s "$root/dns/dnsmasq.pid" ] && return 0
    sleep 0.1
  done
  echo "mail-servers: dnsmasq did not start" >&2
  return 1
}

case "$action" in
  start)
    mkdir -p "$root"
    # Dovecot's own system user must reach the mailboxes below the state dir.
    [ "$(id -u)" -eq 0 ] && chmod o+x "$state"
    chmod 755 "$root"
    user=fenro-test
    password=$(openssl rand -hex 12)
    imap_port=$(free_port)
    plain_port=$(free_port)
    smtp_port=$(free_port)
    starttls_port=$(free_port)
    smtp_starttls_port=$(free_port)
    autoconfig_port=$(free_port)
    make_certificates
    write_dovecot_config special "$imap_port" yes "$starttls_port"
    write_dovecot_config plain "$plain_port" no
    start_dovecot special "$imap_port"
    wait_for_port "$starttls_port" "dovecot (STARTTLS)"
    start_dovecot plain "$plain_port"
    start_smtp "$smtp_port" "$smtp_starttls_port"
    start_autoconfig "$autoconfig_port" "$starttls_port" "$smtp_starttls_port"
    dns_address=""
    if [ "$(id -u)" -eq 0 ] && [ -x /usr/sbin/dnsmasq ]; then
      dns_address=127.0.53.$((RANDOM % 250 + 2))
      start_dns "$dns_address" "$imap_port" "$starttls_port" "$smtp_starttls_port" "$smtp_port" || dns_address=""
    fi
    cat >>"$state/env" <<ENV
SSL_CERT_FILE=$root/tls/bundle.pem
FENRO_TEST_MAIL_HOST=127.0.0.1
FENRO_TEST_MAIL_USER=$user
FENRO_TEST_MAIL_PASSWORD=$password
FENRO_TEST_IMAP_PORT=$imap_port
FENRO_TEST_IMAP_PLAIN_PORT=$plain_port
FENRO_TEST_SMTP_PORT=$smtp_port
FENRO_TEST_SMTP_FOLDER=$root/smtp/received
FENRO_TEST_IMAP_STARTTLS_PORT=$starttls_port
FENRO_TEST_SMTP_STARTTLS_PORT=$smtp_starttls_port
FENRO_TEST_AUTOCONFIG_URL=https://127.0.0.1:$autoconfig_port
FENRO_TEST_CA_FILE=$root/tls/ca.pem
FENRO_TEST_DNS_SERVER=$dns_address
ENV
    ;;
  stop)
    for name in special plain; do
      [ -f "$root/$name/run/master.pid" ] && kill "$(cat "$root/$name/run/master.pid")" 2>/dev/null || true
    done
    [ -f "$root/smtp/smtp.pid" ] && kill "$(cat "$root/smtp/smtp.pid")" 2>/dev/null || true
    [ -f "$root/autoconfig/server.pid" ] && kill "$(cat "$root/autoconfig/server.pid")" 2>/dev/null || true
    [ -f "$root/dns/dnsmasq.pid" ] && kill "$(cat "$root/dns/dnsmasq.pid")" 2>/dev/null || true
    ;;
esac
